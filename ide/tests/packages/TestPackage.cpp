// A design-time package for the IDE tests: registers a component on a palette page, a custom
// module, a property editor for one property and one for a type, and hides a property.
#include <stdexcept>

#include "KstEngine.h"
#include "KstIdeRegistry.h"

using namespace kst;
using namespace kst::ide;

class TTestGauge : public TComponent {
  KST_CLASS(TTestGauge)
 public:
  explicit TTestGauge(TComponent* AOwner) : TComponent(AOwner) {}
  std::string Caption;
  std::string Kind;
  int Tag = 0;
  TStringList Lines;
};

const TClassInfo& TTestGauge::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TTestGauge>("TTestGauge", &TComponent::StaticClassInfo())
                                     .Str("Caption", &TTestGauge::Caption)
                                     .Str("Kind", &TTestGauge::Kind)
                                     .Int("Tag", &TTestGauge::Tag)
                                     .Strings("Lines", &TTestGauge::Lines)
                                     .Build();
  return info;
}

namespace {

// Offers three kinds and keeps their spelling.
class TGaugeKindEditor : public TStringProperty {
 public:
  TPropertyAttributes GetAttributes() override { return {paValueList, paRevertable}; }
  void GetValues(const TGetStrProc& Proc) override {
    for (const char* k : {"Horizontal", "Vertical", "Pie"}) Proc(k);
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void Register() {
  if (std::getenv("KST_TEST_PACKAGE_THROW")) throw std::runtime_error("registration refused");
  RegisterComponents("Test Samples", {&TTestGauge::StaticClassInfo()});
  RegisterCustomModule(TTestGauge::StaticClassInfo());
  RegisterPropertyEditor("string", &TTestGauge::StaticClassInfo(), "Kind", "TGaugeKindEditor",
                         EditorOf<TGaugeKindEditor>());
  RegisterPropertyEditor("Integer", &TTestGauge::StaticClassInfo(), "Tag", "", nullptr);
}
