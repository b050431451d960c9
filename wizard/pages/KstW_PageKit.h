// What the description pages share: their controls made the same way (a caption label
// right-aligned before its field, read-only fields drawn grey), focusing the control that
// holds a refused entry, and where the applied model's plugin values come from.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <string>
#include <string_view>

namespace kst {

struct TvltPluginInfo;
struct TDeclarationData;

inline constexpr unsigned CaptionColor = 0x734540;   // caption labels
inline constexpr unsigned GrayedTextColor = 0x808080;  // the caption of a locked field
inline constexpr unsigned GrayedColor = 0xF0F0F0;      // the background of read-only fields

// The plugin values of the applied template's model (its compiled plugin as analysed), or
// null when no model is applied.
const TvltPluginInfo* CurrentPluginInfo();

// A path the developer typed, expanded as the catalog expands paths: its own folder
// variables ("%TemplateFolder%", "%ModelFolder%") and the engine's.
std::string PageExpandEx(std::string_view S);

// The Declaration page's entries as they stand now (empty when it was never shown): the
// radix and the extension other pages build their names from.
TDeclarationData DeclarationEntries();

// Writes a text into the wizard's advice memo (Kind 0 normal, 1 warning), when the wizard
// is docked.
void PageAdvice(std::string_view Text, int Kind);

QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption, int x, int y, int w,
                  bool rightAligned = true);
QLineEdit* MakeEdit(QWidget* parent, const char* name, const char* hint, int x, int y, int w);
QPlainTextEdit* MakeMemo(QWidget* parent, const char* name, const char* hint, int x, int y, int w, int h);
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, const char* hint,
                        int x, int y, int w);
QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const char* caption, const char* hint,
                        int x, int y, int w);
QRadioButton* MakeRadio(QWidget* parent, const char* name, const char* caption, int tag, int x, int y,
                        int w);

// The most characters a developer may type into an edit (0: no limit). Only typing is
// limited: a longer text that the program sets (from a template, from a model) stays whole,
// and the developer can still shorten it.
void SetMaxLength(QLineEdit* edit, int max);
int MaxLengthOf(const QLineEdit* edit);

// A field the developer cannot type into: read-only and grey, or editable and white.
void SetGrayed(QLineEdit* edit, bool grayed);
void SetGrayed(QPlainTextEdit* memo, bool grayed);
bool IsGrayed(const QWidget* field);

// Sets a field's text only when it differs, so that its change handler runs only for a
// real change and the caret stays where the developer left it.
void SetEditText(QLineEdit* edit, std::string_view text);
std::string EditText(const QLineEdit* edit);
// A memo's lines: set from a CR LF text (a trailing line break starting no further line),
// read back joined by CR LF.
void SetMemoLines(QPlainTextEdit* memo, std::string_view text);

// Gives a control the focus when it can take it (shown and enabled).
void FocusIfPossible(QWidget* control);

// The number a control carries for its handlers (the Tag of a form designer).
int TagOf(const QWidget* w);

}  // namespace kst
