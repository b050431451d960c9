/*
 * Shows one form file's components and their properties and writes edits back to the file.
 * OpenForm loads document_. FillComponents fills the component box, and FillProperties builds one
 * TRow per shown property, recursing into sub-objects and collection items. Each row is keyed by a
 * dotted path such as Parent.Child or Items[0].Child. Edits arrive through SetValueText or
 * EditValue, from callers or the in-place widgets, and go through Commit, which runs the change,
 * saves the document, reverts on failure and rebuilds rows when the document was read again.
 * filling_ mutes the component box's signal while the code itself changes it.
 */
#include "KstObjectInspector.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "KstDialogs.h"
#include "KstFiles.h"
#include "KstGuard.h"
#include "KstIdeRegistry.h"
#include "KstQtText.h"
#include "KstStreaming.h"
#include "KstStrings.h"

namespace kst::ide {

namespace {

// Accepts an ASCII letter or underscore followed by letters, digits or underscores: "Button1"
// passes, while "1Button" and "" fail.
bool IsIdent(const std::string& s) {
  if (s.empty()) return false;
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!alpha(s[0])) return false;
  return std::all_of(s.begin(), s.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

// A component's name: an identifier that no other component of the form carries.
class TComponentNameProperty : public TStringProperty {
 public:
  explicit TComponentNameProperty(TComponent* root) : root_(root) {}
  TPropertyAttributes GetAttributes() override { return {paRevertable}; }
  void SetValue(const std::string& Value) override {
    // Stored trimmed, so " Button1 " becomes "Button1".
    const std::string name = Trim(Value);
    if (!IsIdent(name)) throw EPropertyError("'" + Value + "' is not a valid component name");
    auto* self = As<TComponent>(GetComponent(0));
    if (root_) {
      // The root and the components it owns are searched without case. The edited component itself
      // is skipped, so changing only the case of its own name is allowed.
      std::vector<TComponent*> all = {root_};
      for (int i = 0; i < root_->ComponentCount(); ++i) all.push_back(root_->Components(i));
      for (TComponent* c : all)
        if (c != self && SameText(c->Name, name))
          throw EPropertyError("A component named " + name + " already exists");
    }
    SetStrValue(name);
  }

 private:
  TComponent* root_;
};

// "Name: TClass", with the class the form names (a module opened as its base keeps it).
std::string Caption(const TComponent& c) {
  std::string cls = c.ClassName();
  // A class name kept from the file replaces the loaded class's name, so a module opened as its
  // base still shows the class the file names.
  if (const TKeptProperties* k = c.KeptOrNull(); k && !k->ClassName.empty()) cls = k->ClassName;
  return (c.Name.empty() ? std::string("(unnamed)") : c.Name) + ": " + cls;
}

}  // namespace

// One shown property: Path is its lookup key and Editor reads and writes the value. Item is its
// tree row, owned by the tree. Changed is set by the editor's OnModified and read by Commit.
struct TObjectInspector::TRow {
  std::string Path;
  std::unique_ptr<TPropertyEditor> Editor;
  QTreeWidgetItem* Item = nullptr;
  bool Changed = false;
};

TObjectInspector::TObjectInspector(QWidget* parent) : QWidget(parent) {
  setObjectName("ObjectInspector");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* top = new QHBoxLayout();
  open_ = new QToolButton(this);
  open_->setObjectName("btnOpenForm");
  open_->setText("Open Form...");
  open_->setToolTip("Open a form file (text or binary) in the Object Inspector");
  file_ = new QLabel("No form file open", this);
  file_->setObjectName("labFormFile");
  file_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  top->addWidget(open_);
  top->addWidget(file_, 1);
  layout->addLayout(top);
  components_ = new QComboBox(this);
  components_->setObjectName("cboComponents");
  layout->addWidget(components_);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("tvProperties");
  tree_->setColumnCount(2);
  tree_->setHeaderLabels({"Property", "Value"});
  tree_->setRootIsDecorated(true);
  tree_->setAlternatingRowColors(true);
  tree_->setUniformRowHeights(true);
  tree_->header()->setSectionResizeMode(0, QHeaderView::Interactive);
  tree_->header()->resizeSection(0, 160);
  setMinimumWidth(340);
  layout->addWidget(tree_, 1);

  connect(open_, &QToolButton::clicked, this, [this] { OpenFormDialog(); });
  // An index of -1 arrives when the box is emptied, and selecting nothing would leave selected_
  // stale.
  connect(components_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (filling_ || i < 0) return;
    selected_ = StdStr(components_->itemData(i).toString());
    FillProperties();
  });
  connect(tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item, QTreeWidgetItem*) { ShowEditorFor(item); });
}

TObjectInspector::~TObjectInspector() { CloseForm(); }

void TObjectInspector::CloseForm() {
  if (tree_) tree_->clear();
  rows_.clear();
  document_.Close();
  if (components_) {
    filling_ = true;
    components_->clear();
    filling_ = false;
  }
  if (file_) file_->setText("No form file open");
}

bool TObjectInspector::OpenForm(const std::string& fileName, std::string& error) {
  // Opening into a separate document first means a file that cannot be opened leaves the shown
  // form and its rows in place.
  TIdeFormDocument probe;
  if (!probe.Open(fileName, error)) return false;
  tree_->clear();
  rows_.clear();
  if (!document_.Open(fileName, error)) return false;
  const char* kind = document_.Format() == TFormFormat::Binary ? "binary" : "text";
  file_->setText(QStr(ExtractFileName(fileName) + " (" + kind + ")"));
  file_->setToolTip(QPath(fileName));
  // The root is selected first. FillComponents falls back to the first entry when no component
  // carries this name.
  selected_ = document_.Root() ? document_.Root()->Name : std::string();
  FillComponents();
  FillProperties();
  return true;
}

void TObjectInspector::OpenFormDialog() {
  std::string file;
  if (!Dialogs().OpenFile(this, "Open Form", {}, "Form files (*.dfm *.xfm *.txt);;All files (*)", file)) return;
  std::string error;
  if (!OpenForm(file, error)) Failed(error);
}

void TObjectInspector::Failed(const std::string& message) {
  Dialogs().MessageBox(this, message, "Object Inspector", MB_OK | MB_ICONERROR);
}

void TObjectInspector::FillComponents() {
  filling_ = true;
  components_->clear();
  int current = 0;
  for (TComponent* c : document_.Components()) {
    if (SameText(c->Name, selected_)) current = components_->count();
    components_->addItem(QStr(Caption(*c)), QStr(c->Name));
  }
  // -1 leaves the box without a selection when the document has no components.
  components_->setCurrentIndex(components_->count() ? current : -1);
  filling_ = false;
}

TComponent* TObjectInspector::Selected() const {
  for (TComponent* c : document_.Components())
    if (SameText(c->Name, selected_)) return c;
  // An unknown name falls back to the root, which is null when no form is open.
  return document_.Root();
}

bool TObjectInspector::SelectComponent(const std::string& name) {
  for (int i = 0; i < components_->count(); ++i)
    if (SameText(StdStr(components_->itemData(i).toString()), name)) {
      // Keeps the box's spelling of the name, not the argument's, since matching ignores case.
      selected_ = StdStr(components_->itemData(i).toString());
      filling_ = true;
      components_->setCurrentIndex(i);
      filling_ = false;
      FillProperties();
      return true;
    }
  return false;
}

void TObjectInspector::Rebuild() {
  FillComponents();
  FillProperties();
}

void TObjectInspector::FillProperties() {
  tree_->clear();
  rows_.clear();
  TComponent* c = Selected();
  if (!c) return;
  AddProperties(*c, nullptr, "", 0);
}

void TObjectInspector::AddProperties(TPersistent& obj, QTreeWidgetItem* parent, const std::string& prefix,
                                     int depth) {
  // Stops the recursion when a sub-object leads back to an object already being listed.
  if (depth > 16) return;  // nesting this deep is a cycle, not a form
  std::vector<const TPropInfo*> props = obj.ClassInfo().AllProps();
  std::stable_sort(props.begin(), props.end(),
                   [](const TPropInfo* a, const TPropInfo* b) { return CompareText(a->Name, b->Name) < 0; });
  const TIdeRegistry& reg = TIdeRegistry::Instance();
  // A component's name is no published property, but the designer lists it with them.
  static const TPropInfo nameProp = [] {
    TPropInfo p;
    p.Name = "Name";
    p.Kind = TPropKind::String;
    p.GetStr = [](const TPersistent& o) { return static_cast<const TComponent&>(o).Name; };
    p.SetStr = [](TPersistent& o, const std::string& v) { static_cast<TComponent&>(o).Name = v; };
    return p;
  }();
  // Only the top-level object gets the Name row. Objects and collection items below it list only
  // their published properties.
  if (depth == 0 && dynamic_cast<TComponent*>(&obj)) {
    props.push_back(&nameProp);
    // Sorted again so Name takes its alphabetical place among the properties.
    std::stable_sort(props.begin(), props.end(),
                     [](const TPropInfo* a, const TPropInfo* b) { return CompareText(a->Name, b->Name) < 0; });
  }
  for (const TPropInfo* p : props) {
    std::unique_ptr<TPropertyEditor> ed;
    if (depth == 0 && p->Name == "Name" && dynamic_cast<TComponent*>(&obj)) {
      // Gets the root so the name can be checked against every component of the form.
      ed = std::make_unique<TComponentNameProperty>(document_.Root());
      ed->SetPropEntry({&obj}, p);
    } else {
      ed = reg.CreatePropertyEditor({&obj}, *p);
    }
    if (!ed) continue;  // hidden
    auto row = std::make_unique<TRow>();
    row->Path = prefix + p->Name;
    TRow* r = row.get();
    // The raw row pointer stays valid while the row is in rows_, because moving the unique_ptr
    // does not move the row. rows_ and the tree are always cleared together.
    ed->OnModified = [r] { r->Changed = true; };
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    item->setText(0, QStr(p->Name));
    // The path on the tree item lets ShowEditorFor find the row from the current item.
    item->setData(0, Qt::UserRole, QStr(row->Path));
    row->Item = item;
    row->Editor = std::move(ed);
    rows_.push_back(std::move(row));
    // A sub-object is expanded only when its editor offers sub-properties. Collections are always
    // expanded, item by item.
    if (p->Kind == TPropKind::Object && p->GetObject &&
        r->Editor->GetAttributes().Contains(paSubProperties)) {
      if (TPersistent* sub = p->GetObject(obj)) AddProperties(*sub, item, r->Path + ".", depth + 1);
    } else if (p->Kind == TPropKind::Collection && p->GetCollection) {
      if (TCollection* coll = p->GetCollection(obj))
        for (int i = 0; i < coll->Count(); ++i) {
          auto* sub = new QTreeWidgetItem(item);
          // Item 2 of Items gets the path "Items[2]" and its properties "Items[2].Child". The item
          // row itself has no TRow, so it gets no editor.
          const std::string path = r->Path + "[" + std::to_string(i) + "]";
          sub->setText(0, QString("[%1]").arg(i));
          sub->setText(1, QStr(coll->Item(i)->ClassName()));
          sub->setData(0, Qt::UserRole, QStr(path));
          AddProperties(*coll->Item(i), sub, path + ".", depth + 1);
        }
    }
  }
  // Values are read once, after the whole tree is built, and only by the top-level call.
  if (depth == 0) RefreshValues();
}

void TObjectInspector::RefreshValues() {
  for (const auto& r : rows_) {
    std::string text;
    try {
      text = r->Editor->GetValue();
    } catch (...) {
      // A getter that throws shows its message in parentheses, and the other rows are still
      // refreshed.
      text = "(" + KstCurrentExceptionMessage() + ")";
    }
    r->Item->setText(1, QStr(text));
    // Keeps an open in-place editor showing the same text as its row.
    if (QWidget* w = tree_->itemWidget(r->Item, 1)) {
      if (auto* cbo = w->findChild<QComboBox*>()) cbo->setEditText(QStr(text));
      else if (auto* edit = w->findChild<QLineEdit*>()) edit->setText(QStr(text));
    }
  }
}

TObjectInspector::TRow* TObjectInspector::Find(const std::string& path) const {
  for (const auto& r : rows_)
    if (SameText(r->Path, path)) return r.get();
  return nullptr;
}

std::vector<std::string> TObjectInspector::PropertyPaths() const {
  std::vector<std::string> out;
  for (const auto& r : rows_) out.push_back(r->Path);
  return out;
}

bool TObjectInspector::HasProperty(const std::string& path) const { return Find(path) != nullptr; }

std::string TObjectInspector::ValueText(const std::string& path) const {
  TRow* r = Find(path);
  // Returns the text last shown, not a fresh read. Unknown paths give an empty string.
  return r ? StdStr(r->Item->text(1)) : std::string();
}

std::vector<std::string> TObjectInspector::ValueList(const std::string& path) const {
  std::vector<std::string> out;
  // Only editors that declare a value list are asked for one.
  if (TRow* r = Find(path); r && r->Editor->GetAttributes().Contains(paValueList))
    r->Editor->GetValues([&](const std::string& v) { out.push_back(v); });
  return out;
}

TPropertyAttributes TObjectInspector::Attributes(const std::string& path) const {
  TRow* r = Find(path);
  return r ? r->Editor->GetAttributes() : TPropertyAttributes{};
}

bool TObjectInspector::Commit(TRow& row, const std::function<void()>& change, std::string* error) {
  const std::string path = row.Path;
  // The generation is taken before the change, so a re-read of the document during save or revert
  // can be detected.
  const int generation = document_.Generation();
  TComponent* selected = Selected();
  std::string message;
  bool ok = true;
  // Reset so only OnModified calls made during this change count.
  row.Changed = false;
  try {
    change();
  } catch (...) {
    message = KstCurrentExceptionMessage();
    ok = false;
  }
  // The file is written only when the editor reported a modification, so a value that changed
  // nothing is not saved.
  if (ok && row.Changed && !document_.Save(message)) ok = false;
  if (!ok && message.empty()) message = "The value of " + path + " was not accepted.";
  // Reverts only when a value was taken and the document has not already been read again. The
  // revert's own error is dropped, so the first message is the one shown.
  if (!ok && document_.Generation() == generation && row.Changed) {
    // A value taken but not written: show again what the file holds.
    std::string again;
    document_.Revert(again);
  }
  if (document_.Generation() != generation) {
    // The components were read again: the editors point at the old ones.
    Rebuild();
  } else {
    // Only the top-level Name row has this path. The component captured before the change supplies
    // the new name, because the old name no longer finds it.
    if (path == "Name" && selected) {
      // The list follows a renamed component.
      selected_ = selected->Name;
      FillComponents();
    }
    RefreshValues();
  }
  // On failure the message is both returned to the caller and shown in a box.
  if (!ok) {
    if (error) *error = message;
    Failed(message);
  }
  return ok;
}

bool TObjectInspector::SetValueText(const std::string& path, const std::string& text, std::string* error) {
  TRow* r = Find(path);
  if (!r) {
    if (error) *error = "No property " + path + " is shown.";
    return false;
  }
  // A read-only property is refused before its editor is called, and the refusal is shown like a
  // failed commit.
  if (r->Editor->GetAttributes().Contains(paReadOnly)) {
    const std::string m = "The property " + path + " is read-only.";
    if (error) *error = m;
    Failed(m);
    return false;
  }
  TPropertyEditor* ed = r->Editor.get();
  // The editor is captured by pointer. Commit calls the lambda before any rebuild could destroy
  // the row.
  return Commit(*r, [ed, text] { ed->SetValue(text); }, error);
}

bool TObjectInspector::EditValue(const std::string& path, std::string* error) {
  TRow* r = Find(path);
  if (!r) {
    if (error) *error = "No property " + path + " is shown.";
    return false;
  }
  TPropertyEditor* ed = r->Editor.get();
  return Commit(*r, [ed] { ed->Edit(); }, error);
}

void TObjectInspector::ShowEditorFor(QTreeWidgetItem* item) {
  // One in-place editor at a time, on the current row.
  for (const auto& r : rows_)
    if (r->Item != item && tree_->itemWidget(r->Item, 1)) tree_->removeItemWidget(r->Item, 1);
  // Other rows' widgets are removed first, so a null item leaves no in-place editor at all.
  if (!item) return;
  const std::string path = StdStr(item->data(0, Qt::UserRole).toString());
  TRow* r = Find(path);
  // A row that already has its widget keeps it, so reselecting it does not lose typed text.
  if (!r || tree_->itemWidget(item, 1)) return;
  const TPropertyAttributes a = r->Editor->GetAttributes();
  // A read-only property gets no widget unless it has a dialog. It then gets a read-only line plus
  // the "..." button.
  if (a.Contains(paReadOnly) && !a.Contains(paDialog)) return;
  auto* box = new QWidget();
  auto* h = new QHBoxLayout(box);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(1);
  const QString shown = item->text(1);
  const std::string rowPath = r->Path;
  // The row is looked up again by path because the rows may have been rebuilt since the widget was
  // made. Text equal to the shown value is ignored.
  auto accept = [this, rowPath](const QString& text) {
    TRow* row = Find(rowPath);
    if (!row || row->Item->text(1) == text) return;
    // Later: the editor widget may go with the rows when the value is refused.
    const std::string value = StdStr(text);
    QTimer::singleShot(0, this, [this, rowPath, value] { SetValueText(rowPath, value); });
  };
  if (a.Contains(paValueList)) {
    auto* cbo = new QComboBox(box);
    cbo->setObjectName("cboValue");
    cbo->setEditable(true);
    // Typed values are not added to the list. The list keeps only what the editor offers.
    cbo->setInsertPolicy(QComboBox::NoInsert);
    r->Editor->GetValues([cbo](const std::string& v) { cbo->addItem(QStr(v)); });
    cbo->setEditText(shown);
    // activated fires only on a user's choice, so filling the box above does not commit anything.
    connect(cbo, &QComboBox::activated, box, [cbo, accept](int i) { accept(cbo->itemText(i)); });
    connect(cbo->lineEdit(), &QLineEdit::returnPressed, box, [cbo, accept] { accept(cbo->currentText()); });
    h->addWidget(cbo, 1);
  } else {
    auto* edit = new QLineEdit(shown, box);
    edit->setObjectName("ediValue");
    edit->setFrame(false);
    edit->setReadOnly(a.Contains(paReadOnly));
    connect(edit, &QLineEdit::returnPressed, box, [edit, accept] { accept(edit->text()); });
    h->addWidget(edit, 1);
  }
  if (a.Contains(paDialog)) {
    auto* dots = new QToolButton(box);
    dots->setObjectName("btnEditValue");
    dots->setText("...");
    // Deferred like the value commit, because the dialog's result can rebuild the rows and with
    // them this button.
    connect(dots, &QToolButton::clicked, this,
            [this, rowPath] { QTimer::singleShot(0, this, [this, rowPath] { EditValue(rowPath); }); });
    h->addWidget(dots);
  }
  // The tree takes ownership of the box and deletes it when the widget is removed or the row goes.
  tree_->setItemWidget(item, 1, box);
}

}  // namespace kst::ide
