// Components and streaming: ownership, the class registry, reading forms into objects and
// writing them back, with unknown values kept and events bound by name.
#include <gtest/gtest.h>

#include "KstEngine.h"

using namespace kst;

namespace {

// A small component of every property kind, and a root whose methods events can name.
enum TShape : std::uint8_t { shCircle, shSquare, shTriangle };
const TEnumInfo& ShapeType() {
  static const TEnumInfo info{"TShape", {"shCircle", "shSquare", "shTriangle"}};
  return info;
}

class TGadget : public TComponent {
  KST_CLASS(TGadget)
 public:
  explicit TGadget(TComponent* AOwner) : TComponent(AOwner) {}
  ~TGadget() override { ++destroyed; }
  std::string Caption;
  int Count = 3;
  double Ratio = 0;
  TShape Shape = shCircle;
  TSet<TShape> Shapes;
  TStringList Lines;
  TNotifyEvent OnClick;
  int loadedCalls = 0;
  void Loaded() override { ++loadedCalls; }
  static inline int destroyed = 0;
};

const TClassInfo& TGadget::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TGadget>("TGadget", &TComponent::StaticClassInfo())
                                     .Str("Caption", &TGadget::Caption)
                                     .Int("Count", &TGadget::Count, 3)
                                     .Float("Ratio", &TGadget::Ratio)
                                     .Enum("Shape", &TGadget::Shape, ShapeType(), shCircle)
                                     .Set("Shapes", &TGadget::Shapes, ShapeType())
                                     .Strings("Lines", &TGadget::Lines)
                                     .Event("OnClick", &TGadget::OnClick)
                                     .Build();
  return info;
}

class TPanelRoot : public TvltKst {
  KST_CLASS(TPanelRoot)
 public:
  explicit TPanelRoot(TComponent* AOwner) : TvltKst(AOwner) {}
  std::string clicked;
  void GadgetClick(TComponent* Sender) { clicked = Sender->Name; }
  void Initialize(TvltKst*, bool&, TKstMethodResult& Result) { Result = smrOk; }
  void WrongShape(TComponent*, int) {}
  void PanelOpen(TCommand*, const TKstParams&, TKstMethodResult& Result) { Result = smrOk; }
};

const TClassInfo& TPanelRoot::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TPanelRoot>("TPanelRoot", &TvltKst::StaticClassInfo())
          .Method("GadgetClick", &TPanelRoot::GadgetClick)
          .Method("Initialize", &TPanelRoot::Initialize)
          .Method("WrongShape", &TPanelRoot::WrongShape)
          .Method("PanelOpen", &TPanelRoot::PanelOpen)
          .Build();
  return info;
}

KST_REGISTER_CLASS(TGadget);

std::string Crlf(std::string_view lf) {
  std::string out;
  for (char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

// ---- ownership and the registry ---------------------------------------------------------------

TEST(Components, OwnerFreesWhatItOwnsAndFindsByName) {
  TGadget::destroyed = 0;
  {
    TComponent owner(nullptr);
    auto* a = new TGadget(&owner);
    a->Name = "First";
    auto* b = new TGadget(&owner);
    b->Name = "Second";
    auto* c = new TGadget(&owner);
    EXPECT_EQ(owner.ComponentCount(), 3);
    EXPECT_EQ(owner.FindComponent("SECOND"), b);
    EXPECT_EQ(owner.FindComponent(""), nullptr);
    EXPECT_EQ(c->ComponentIndex(), 2);
    delete b;  // leaves its owner's list
    EXPECT_EQ(owner.ComponentCount(), 2);
    EXPECT_EQ(owner.Components(1), c);
    TComponent other(nullptr);
    other.InsertComponent(a);
    EXPECT_EQ(a->Owner(), &other);
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_THROW(owner.Components(5), std::out_of_range);
  }
  EXPECT_EQ(TGadget::destroyed, 3);
}

TEST(Components, RegistryFindsTheLatestRegistrationUntilWithdrawn) {
  EXPECT_EQ(FindClass("tgadget"), &TGadget::StaticClassInfo());
  EXPECT_EQ(FindClass("TvltKst"), &TvltKst::StaticClassInfo());
  EXPECT_EQ(FindClass("TvltKstMan"), &TvltKstMan::StaticClassInfo());
  {
    TClassInfo other = TClassBuilder<TGadget>("TGadget", &TComponent::StaticClassInfo()).Build();
    TClassRegistration reg(other);
    EXPECT_EQ(FindClass("TGadget"), &other);
  }
  EXPECT_EQ(FindClass("TGadget"), &TGadget::StaticClassInfo());
  EXPECT_EQ(FindClass("TNoSuchClass"), nullptr);
  EXPECT_TRUE(TvltKstMan::StaticClassInfo().InheritsFrom(TvltKstBase::StaticClassInfo()));
}

// ---- streaming ------------------------------------------------------------------------------

// A plugin module's form as the original writer lays it out, with values the module class
// does not know (the designer's position, an object of a class nobody registered).
const char* const kModuleForm = R"(object kstPanel: TPanelRoot
  OldCreateOrder = False
  About = 'Veltrano Kestrel v2.2.00'
  Author = 'Jane Doe'
  DeepName = 'Panel Tool'
  Version = '3.01'
  PropsToMonitor = [pmDeepName, pmCommands]
  IsKestrelLibProvider = True
  MaxInstances = 0
  Commands = <
    item
      Name = 'OpenPanel'
      Caption = 'Open Panel'
      Hint = 'Opens the panel.'
      Bitmap.Data = {04000000424D0102}
      Params = <
        item
          ParamName = 'Path'
          ParamType = ptAnsiString
        end
        item
          ParamName = 'Count'
          ParamType = ptInteger
        end>
      CheckParamType = True
      CheckParamCount = False
      AllowNullInAllParams = True
      OnCommand = PanelOpen
      Shortcut = 16463
    end>
  ExtraInfo.Allocation = paTransient
  ExtraInfo.StartupCommand = 'OpenPanel'
  ExtraInfo.StrPairs.Strings = (
    'App.Group=Project Tools'
    'Hooker=Yes')
  MenuMerging.Automatic = False
  MenuMerging.TargetMenu = tmSearchByIndex
  MenuMerging.ValueToSearch = '%RightMostItem%'
  ExpectedMessages.Strings = (
    '53249'
    '$D002')
  OnInitialize = Initialize
  Left = 285
  Top = 161
  Height = 150
  Width = 215
  object Gadget1: TGadget
    Caption = 'Hello'#13#10'World'
    Count = 7
    Ratio = 0.500000000000000000
    Shape = shTriangle
    Shapes = [shCircle, shTriangle]
    Lines.Strings = (
      'one'
      'two')
    OnClick = GadgetClick
  end
  object Mystery: TMysteryWidget
    Magic = 42
    object Inner: TGadget
      Count = 1
    end
  end
end
)";

TEST(Streaming, RoundTripKeepsEveryValueInPlace) {
  TPanelRoot root(nullptr);
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(ReadComponentFromBytes(Crlf(kModuleForm), root, TReadOptions{false}, error, &warnings))
      << error;
  EXPECT_EQ(warnings, std::vector<std::string>{"Class TMysteryWidget not found (object Mystery)"});

  // Known values reached the objects.
  EXPECT_EQ(root.Name, "kstPanel");
  EXPECT_EQ(root.DeepName, "Panel Tool");
  EXPECT_EQ(root.MaxInstances, 0);
  EXPECT_TRUE(root.PropsToMonitor.Contains(pmCommands));
  EXPECT_EQ(root.ExtraInfo.Allocation, paTransient);
  EXPECT_EQ(root.ExtraInfo.StrPairs.Values("Hooker"), "Yes");
  EXPECT_FALSE(root.MenuMerging.Automatic);
  EXPECT_EQ(root.MenuMerging.TargetMenu, tmSearchByIndex);
  ASSERT_EQ(root.Commands.Count(), 1);
  const TCommand* cmd = root.Commands[0];
  EXPECT_EQ(cmd->Plugin(), &root);
  EXPECT_EQ(cmd->ParamCount(), 2);
  EXPECT_EQ(cmd->Params[0]->ParamType, ptAnsiString);
  EXPECT_EQ(cmd->Bitmap.Image(), "BM\x01\x02");
  EXPECT_TRUE(cmd->OnCommand.Assigned());
  EXPECT_EQ(root.ExtraInfo.Plugin(), &root);

  // Child objects, bound events, stand-ins, Loaded.
  auto* gadget = As<TGadget>(root.FindComponent("Gadget1"));
  ASSERT_NE(gadget, nullptr);
  EXPECT_EQ(gadget->Caption, "Hello\r\nWorld");
  EXPECT_EQ(gadget->Lines.Count(), 2);
  EXPECT_EQ(gadget->loadedCalls, 1);
  ASSERT_TRUE(gadget->OnClick.Assigned());
  gadget->OnClick(gadget);
  EXPECT_EQ(root.clicked, "Gadget1");
  TComponent* mystery = root.FindComponent("Mystery");
  ASSERT_NE(mystery, nullptr);
  EXPECT_EQ(mystery->ClassName(), "TMysteryWidget");
  EXPECT_EQ(root.FindComponent("Inner")->StreamParent, mystery);

  // Writing back gives the same text: declaration order, defaults left out, unknown values
  // after the known ones, nested objects where they were.
  EXPECT_EQ(ComponentToText(root), Crlf(kModuleForm));

  // An object that goes leaves what stood under it to its owner.
  delete mystery;
  EXPECT_EQ(root.FindComponent("Inner")->StreamParent, nullptr);
  const std::string text = ComponentToText(root);
  EXPECT_EQ(text.find("Mystery"), std::string::npos);
  EXPECT_NE(text.find("\r\n  object Inner: "), std::string::npos) << text;
}

TEST(Streaming, DefaultsAreNotWrittenAndBinaryFormsReadBack) {
  TvltKst m(nullptr);
  m.Name = "kstFresh";
  EXPECT_EQ(ComponentToText(m), Crlf("object kstFresh: TvltKst\n"
                                     "  OldCreateOrder = False\n"
                                     "  About = 'Veltrano Kestrel v2.2.00'\n"
                                     "  Commands = <>\n"
                                     "end\n"));
  m.DeepName = "Fresh";
  m.MaxInstances = 5;
  m.ExtraInfo.Allocation = paResident;
  TCommand* c = m.Commands.Add();
  c->Name = "Go";
  c->Params.Add()->ParamName = "Where";
  c->OnCommand.MethodName = "GoHandler";
  const std::string binary = ComponentToBinary(m);
  EXPECT_EQ(binary.substr(0, 4), "TPF0");

  TvltKst back(nullptr);
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(ReadComponentFromBytes(binary, back, TReadOptions{false}, error, &warnings)) << error;
  EXPECT_EQ(back.DeepName, "Fresh");
  EXPECT_EQ(back.MaxInstances, 5);
  EXPECT_EQ(back.ExtraInfo.Allocation, paResident);
  ASSERT_EQ(back.Commands.Count(), 1);
  EXPECT_EQ(back.Commands[0]->OnCommand.MethodName, "GoHandler");
  EXPECT_FALSE(back.Commands[0]->OnCommand.Assigned());  // TvltKst has no such method
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_EQ(ComponentToText(back), ComponentToText(m));
}

TEST(Streaming, StrictReadingRefusesWhatDoesNotFit) {
  const struct {
    const char* body;
    const char* error;
  } cases[] = {
      {"  MaxInstances = 70000\n", "Invalid property value kstPanel.MaxInstances: 70000 is out of range"},
      {"  MaxInstances = 'many'\n", "Invalid property value kstPanel.MaxInstances: vaString"},
      {"  ExtraInfo.Allocation = paNowhere\n",
       "Invalid property value kstPanel.ExtraInfo.Allocation: unknown TPluginAllocation value paNowhere"},
      {"  OnInitialize = Missing\n",
       "Method Missing not found in class TPanelRoot (event kstPanel.OnInitialize)"},
      {"  OnInitialize = WrongShape\n",
       "Method WrongShape of class TPanelRoot does not fit event kstPanel.OnInitialize"},
      {"  object X: TNoSuchClass\n  end\n", "Class TNoSuchClass not found (object X)"},
      {"  Commands = <\n    item\n      ParamsX = 1\n      Params = <\n        item\n"
       "          ParamType = ptNothing\n        end>\n    end>\n",
       "Invalid property value kstPanel.Commands[0].Params[0].ParamType: unknown TParamType value ptNothing"},
  };
  for (const auto& c : cases) {
    const std::string text = Crlf(std::string("object kstPanel: TPanelRoot\n") + c.body + "end\n");
    TPanelRoot strict(nullptr);
    std::string error;
    EXPECT_FALSE(ReadComponentFromBytes(text, strict, TReadOptions{}, error)) << c.body;
    EXPECT_EQ(error, c.error);

    // Reading leniently keeps the value and reports it; writing it back loses nothing.
    TPanelRoot lenient(nullptr);
    std::vector<std::string> warnings;
    ASSERT_TRUE(ReadComponentFromBytes(text, lenient, TReadOptions{false}, error, &warnings)) << error;
    EXPECT_EQ(warnings, std::vector<std::string>{c.error});
    EXPECT_NE(ComponentToText(lenient).find(Crlf(c.body).substr(0, 18)), std::string::npos)
        << ComponentToText(lenient);
  }
}

TEST(Streaming, MalformedFormsFailWithTheParsersReason) {
  TvltKst m(nullptr);
  std::string error;
  EXPECT_FALSE(ReadComponentFromBytes("object X: TvltKst\r\n  DeepName = \r\n", m, TReadOptions{}, error));
  EXPECT_EQ(error, "line 3, column 1: Expected a value but found end of file");
  EXPECT_FALSE(ReadComponentFromBytes("TPF0\x07TvltKst", m, TReadOptions{}, error));
  EXPECT_FALSE(error.empty());
}

TEST(Streaming, PropertiesByQualifiedName) {
  TvltKst m(nullptr);
  const std::pair<const char*, const char*> cases[] = {
      {"DeepName", "Tool"},
      {"MaxInstances", "0"},
      {"IsKestrelLibProvider", "True"},
      {"ExtraInfo.Allocation", "paMixed"},
      {"ExtraInfo.StartupCommand", "Go"},
      {"MenuMerging.MergeType", "mtCreateNewItemBelow"},
      {"PropsToMonitor", "[pmAuthor, pmExtraInfo]"},
      {"OnInitialize", "kstToolInitialize"},
  };
  for (const auto& [path, value] : cases) {
    SetPropText(m, path, value);
    EXPECT_EQ(GetPropText(m, path), value) << path;
  }
  SetPropText(m, "ExtraInfo.StrPairs", "a=1\r\nb=2\r\n");
  EXPECT_EQ(m.ExtraInfo.StrPairs.Values("b"), "2");
  EXPECT_THROW(SetPropText(m, "MaxInstances", "-1"), std::invalid_argument);
  EXPECT_THROW(SetPropText(m, "ExtraInfo.Allocation", "paNone"), std::invalid_argument);
  EXPECT_THROW(SetPropText(m, "PropsToMonitor", "[pmAuthor,,]"), std::invalid_argument);
  EXPECT_THROW(GetPropText(m, "ExtraInfo.Nothing"), std::invalid_argument);
  EXPECT_THROW(GetPropText(m, "Commands"), std::invalid_argument);
}

TEST(Streaming, DamagedBinaryFormsNeverCrash) {
  // Every truncation and a changed byte at every position of a module's binary form:
  // reading must fail cleanly or succeed, strict or lenient, and never crash.
  TPanelRoot source(nullptr);
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(ReadComponentFromBytes(Crlf(kModuleForm), source, TReadOptions{false}, error, &warnings));
  const std::string binary = ComponentToBinary(source);
  int read = 0;
  auto tryRead = [&](const std::string& bytes) {
    for (bool strict : {true, false}) {
      TPanelRoot target(nullptr);
      if (ReadComponentFromBytes(bytes, target, TReadOptions{strict}, error, &warnings)) {
        ++read;
        (void)ComponentToBinary(target);
      }
    }
  };
  for (std::size_t i = 0; i < binary.size(); ++i) {
    tryRead(binary.substr(0, i));
    std::string changed = binary;
    changed[i] = static_cast<char>(static_cast<unsigned char>(changed[i]) ^ 0x81);
    tryRead(changed);
  }
  EXPECT_GT(read, 0);  // some changes (inside texts) still read
}
