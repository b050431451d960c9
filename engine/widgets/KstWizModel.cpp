#include "KstWizModel.h"

#include "KstGuard.h"
#include "KstModule.h"

namespace kst {

const TClassInfo& TvltPageSupport::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TvltPageSupport>("TvltPageSupport", &TPersistent::StaticClassInfo())
          .Bool("SupportsDualMode", &TvltPageSupport::SupportsDualMode)
          .Bool("SupportsMessages", &TvltPageSupport::SupportsMessages)
          .Bool("SupportsCommands", &TvltPageSupport::SupportsCommands)
          .Bool("SupportsCustomClasses", &TvltPageSupport::SupportsCustomClasses)
          .Bool("SupportsCustomDirectives", &TvltPageSupport::SupportsCustomDirectives)
          .Bool("SupportsMultiInstance", &TvltPageSupport::SupportsMultiInstance)
          .Bool("SupportsSafeBlocks", &TvltPageSupport::SupportsSafeBlocks)
          .Build();
  return info;
}

const TClassInfo& TvltWizModel::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TvltWizModel>("TvltWizModel", &TComponent::StaticClassInfo())
          .Object("PageSupport", &TvltWizModel::PageSupport)
          .Event("OnModelFile", &TvltWizModel::OnModelFile)
          .Build();
  return info;
}

// Model forms name the class: it must be creatable by name wherever this library is loaded.
KST_REGISTER_CLASS(TvltWizModel);

bool TvltWizModel::DoModelFile(const std::string& Source, std::string& Target, bool& Process,
                               bool& Include, TKstMethodResult& Result) {
  if (!OnModelFile.Assigned()) return false;
  // The log line goes through the model's module (and so its manager) when there is one.
  const TvltKstBase* via = nullptr;
  for (TComponent* c = Owner(); c && !via; c = c->Owner()) via = dynamic_cast<TvltKstBase*>(c);
  KstGuardPlain(via, "TvltWizModel.OnModelFile", &Result,
                [&] { OnModelFile(this, Source, Target, Process, Include, Result); });
  return true;
}

}  // namespace kst
