/*
 * Creates the pages' controls with one shared row height and a tag property, and reaches the
 * wizard's other forms through the global frmTemplates, frmSteps and MainPane pointers, each
 * checked for null before use. Each Make function creates a child of the given parent, names it
 * and places it at fixed coordinates. SetMaxLength attaches a validator that only refuses growth
 * past the limit. SetGrayed and IsGrayed share one rule: a field counts as grey when its Base
 * palette colour equals GrayedColor. SetEditText and SetMemoLines write only when the text really
 * differs.
 */
#include "KstW_PageKit.h"

#include <QPalette>
#include <QStyle>
#include <QValidator>

#include "KstColors.h"
#include "KstFileInfo.h"
#include "KstQtText.h"
#include "KstW_Controls.h"
#include "KstW_MainPane.h"
#include "KstW_Pin.h"
#include "KstW_StepData.h"
#include "KstVars.h"
#include "KstW_frmSteps.h"
#include "KstW_frmTemplates.h"
#include "KstW_pagDeclaration.h"

namespace kst {

namespace {
// The height of every label, edit, check box and radio made here. Buttons use this height plus 3
// and start one pixel higher, so a button spans one pixel above its row and two below it.
constexpr int kRowHeight = 21;
// The dynamic Qt property name under which MakeRadio stores a control's number and TagOf reads it
// back. A widget without the property reads as 0, because an invalid QVariant converts to 0.
const char* const kTagProperty = "kstTag";

// Replaces only the Base role of the widget's palette (the background of edit fields) and leaves
// the other roles as they were. IsGrayed reads this same role back.
void SetBase(QWidget* w, const QColor& c) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Base, c);
  w->setPalette(pal);
}
}  // namespace

// Returns null when the templates form does not exist or holds no current model. Otherwise it
// passes on that model's PluginInfo as it stands.
const TvltPluginInfo* CurrentPluginInfo() {
  if (!frmTemplates || !frmTemplates->CurrentModel) return nullptr;
  return frmTemplates->CurrentModel->PluginInfo;
}

// Expands through the templates form when it exists. Before that form is created, it falls back to
// ExpandIEV alone.
std::string PageExpandEx(std::string_view S) { return frmTemplates ? frmTemplates->ExpandEx(S) : ExpandIEV(S); }

// Succeeds only when slot 1 of frmSteps->Pages holds a TpagDeclaration. If there is no steps form,
// the slot is empty, or the slot holds another type, qobject_cast yields null and a
// default-constructed result is returned.
TDeclarationData DeclarationEntries() {
  if (frmSteps)
    if (const auto* decl = qobject_cast<const TpagDeclaration*>(frmSteps->Pages[1].data())) return decl->Data();
  return {};
}

// The text is dropped silently unless both the steps form and MainPane exist. Kind is passed on
// unchanged.
void PageAdvice(std::string_view Text, int Kind) {
  if (frmSteps && MainPane) frmSteps->Advice(Text, Kind);
}

// Each Make function sets the object name. The pages' Okay methods later give that name to
// findChild to focus the field named in a refusal.
QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption, int x, int y, int w,
                  bool rightAligned) {
  auto* l = new QLabel(QString::fromUtf8(caption), parent);
  l->setObjectName(name);
  l->setGeometry(x, y, w, kRowHeight);
  // The text is centred vertically in the row. Right alignment lets a caption such as "Author  "
  // end just before its field, with the trailing spaces keeping a gap.
  l->setAlignment(Qt::AlignVCenter | (rightAligned ? Qt::AlignRight : Qt::AlignLeft));
  // Every label starts in CaptionColor. Pages recolour the captions of locked fields with
  // GrayedTextColor.
  SetFontColor(l, TColorToQColor(CaptionColor));
  return l;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const char* hint, int x, int y, int w) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setGeometry(x, y, w, kRowHeight);
  // A null hint leaves the tool tip unset. The same holds for the memo, button and check box made
  // below.
  if (hint) e->setToolTip(QString::fromUtf8(hint));
  return e;
}

QPlainTextEdit* MakeMemo(QWidget* parent, const char* name, const char* hint, int x, int y, int w, int h) {
  auto* m = new QPlainTextEdit(parent);
  m->setObjectName(name);
  m->setGeometry(x, y, w, h);
  // Tab moves focus out of the memo instead of inserting a tab character, and lines do not wrap. A
  // page that wants wrapping switches it after creation, as the authoring page does for its
  // description.
  m->setTabChangesFocus(true);
  m->setLineWrapMode(QPlainTextEdit::NoWrap);
  if (hint) m->setToolTip(QString::fromUtf8(hint));
  return m;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, const char* hint,
                        int x, int y, int w) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  b->setGeometry(x, y - 1, w, kRowHeight + 3);
  if (hint) b->setToolTip(QString::fromUtf8(hint));
  return b;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const char* caption, const char* hint,
                        int x, int y, int w) {
  auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
  c->setObjectName(name);
  c->setGeometry(x, y, w, kRowHeight);
  if (hint) c->setToolTip(QString::fromUtf8(hint));
  return c;
}

QRadioButton* MakeRadio(QWidget* parent, const char* name, const char* caption, int tag, int x, int y,
                        int w) {
  auto* r = new QRadioButton(QString::fromUtf8(caption), parent);
  r->setObjectName(name);
  r->setGeometry(x, y, w, kRowHeight);
  // The behavior page uses this tag as the allocation value of each of its radios.
  r->setProperty(kTagProperty, tag);
  return r;
}

namespace {
// Refuses an edit only when the new text is longer than the limit and also longer than the text
// shown before the edit. A text set by the program that is already over the limit can therefore be
// shortened but never lengthened. Example with max 10 and shown 14: typing to 15 is Invalid;
// deleting to 13 is Acceptable, and shown_ becomes 13.
class TMaxLength : public QValidator {
 public:
  // The edit is the validator's Qt parent, so the validator is destroyed together with the edit.
  TMaxLength(QLineEdit* edit, int max) : QValidator(edit), max_(max), shown_(edit->text().size()) {
    // The edit holds the new text while it asks: remember the one shown before.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { shown_ = t.size(); });
  }
  int Max() const { return max_; }
  State validate(QString& input, int&) const override {
    return input.size() > max_ && input.size() > shown_ ? Invalid : Acceptable;
  }

 private:
  int max_;
  qsizetype shown_;
};
}  // namespace

// Deletes whatever validator the edit already had, including one that is not a TMaxLength, before
// attaching a new one. A max of 0 or less leaves the edit with no validator at all.
void SetMaxLength(QLineEdit* edit, int max) {
  delete edit->validator();
  edit->setValidator(max > 0 ? new TMaxLength(edit, max) : nullptr);
}

// Returns 0 when the edit has no validator or one of another type, which matches SetMaxLength's
// meaning of 0 as no limit.
int MaxLengthOf(const QLineEdit* edit) {
  const auto* v = dynamic_cast<const TMaxLength*>(edit->validator());
  return v ? v->Max() : 0;
}

// When ungraying, Base goes back to the style's standard palette value, not to a colour remembered
// from before.
void SetGrayed(QLineEdit* edit, bool grayed) {
  edit->setReadOnly(grayed);
  SetBase(edit, grayed ? TColorToQColor(GrayedColor) : edit->style()->standardPalette().color(QPalette::Base));
}

void SetGrayed(QPlainTextEdit* memo, bool grayed) {
  memo->setReadOnly(grayed);
  SetBase(memo, grayed ? TColorToQColor(GrayedColor) : memo->style()->standardPalette().color(QPalette::Base));
}

// Graying is recognised by colour alone. A field whose Base equals GrayedColor counts as grayed
// whether or not it is read-only.
bool IsGrayed(const QWidget* field) {
  return field->palette().color(QPalette::Base) == TColorToQColor(GrayedColor);
}

void SetEditText(QLineEdit* edit, std::string_view text) {
  const QString t = QStr(text);
  if (edit->text() != t) edit->setText(t);
}

std::string EditText(const QLineEdit* edit) { return StdStr(edit->text()); }

// The incoming text is split and re-joined before the comparison, so it is compared in the same
// joined form that MemoText is compared against.
void SetMemoLines(QPlainTextEdit* memo, std::string_view text) {
  const std::string joined = JoinLines(TextLines(text));
  if (MemoText(memo) != joined) SetMemoText(memo, joined);
}

// A null, hidden, disabled or NoFocus control is ignored silently. Callers can therefore pass the
// result of findChild without checking it first.
void FocusIfPossible(QWidget* control) {
  if (control && control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus)
    control->setFocus(Qt::OtherFocusReason);
}

int TagOf(const QWidget* w) { return w->property(kTagProperty).toInt(); }

}  // namespace kst
