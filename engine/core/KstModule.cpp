#include "KstModule.h"

#include <algorithm>

#include "KstFiles.h"
#include "KstGuard.h"
#include "KstManager.h"

namespace kst {

// ---- enumerations ---------------------------------------------------------------------------

const TEnumInfo& ParamTypeType() {
  static const TEnumInfo info{
      "TParamType",
      {"ptInteger", "ptBoolean", "ptChar", "ptExtended", "ptString", "ptPointer", "ptPChar",
       "ptObject", "ptClass", "ptWideChar", "ptPWideChar", "ptAnsiString", "ptCurrency",
       "ptVariant", "ptInterface", "ptWideString", "ptInt64"}};
  return info;
}

const TEnumInfo& PluginAllocationType() {
  static const TEnumInfo info{"TPluginAllocation",
                              {"paUndefined", "paResident", "paTransient", "paMixed"}};
  return info;
}

const TEnumInfo& MergeTypeType() {
  static const TEnumInfo info{"TMergeType", {"mtCreateChildItem", "mtCreateNewItemBelow"}};
  return info;
}

const TEnumInfo& TargetMenuType() {
  static const TEnumInfo info{"TTargetMenu", {"tmPluginsTopLevelMenu", "tmSearchByIndex"}};
  return info;
}

const TEnumInfo& PropToMonitorType() {
  static const TEnumInfo info{
      "TPropToMonitor",
      {"pmAuthor", "pmCopyright", "pmDeepName", "pmVersion", "pmDescription", "pmMaxInstances",
       "pmCommands", "pmExtraInfo", "pmMenuMerging", "pmExpectedMessages"}};
  return info;
}

// ---- class tables ---------------------------------------------------------------------------

const TClassInfo& TDataModule::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TDataModule>("TDataModule", &TComponent::StaticClassInfo())
          .Bool("OldCreateOrder", &TDataModule::OldCreateOrder, std::nullopt)
          .Event("OnCreate", &TDataModule::OnCreate)
          .Event("OnDestroy", &TDataModule::OnDestroy)
          .Build();
  return info;
}

const TClassInfo& TvltKstBase::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TvltKstBase>("TvltKstBase", &TDataModule::StaticClassInfo())
          .Str("About", &TvltKstBase::About)
          .Build();
  return info;
}

TvltKstBase::TvltKstBase(TComponent* AOwner)
    : TDataModule(AOwner), About("Veltrano Kestrel v2.2.00") {}

const TClassInfo& TCommandParam::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TCommandParam>("TCommandParam", &TCollectionItem::StaticClassInfo())
          .Str("ParamName", &TCommandParam::ParamName)
          .Enum("ParamType", &TCommandParam::ParamType, ParamTypeType())
          .Build();
  return info;
}

const TClassInfo& TCommandParams::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TCommandParams>("TCommandParams", &TCollection::StaticClassInfo()).Build();
  return info;
}

const TClassInfo& TKstBitmap::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TKstBitmap>("TBitmap", &TPersistent::StaticClassInfo())
          .Binary("Data", &TKstBitmap::Data)
          .Build();
  return info;
}

const TClassInfo& TCommand::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TCommand>("TCommand", &TCollectionItem::StaticClassInfo())
          .Str("Name", &TCommand::Name)
          .Str("Caption", &TCommand::Caption)
          .Str("Hint", &TCommand::Hint)
          .Object("Bitmap", &TCommand::Bitmap)
          .Collection("Params", &TCommand::Params)
          .Bool("CheckParamType", &TCommand::CheckParamType, std::nullopt)
          .Bool("CheckParamCount", &TCommand::CheckParamCount, std::nullopt)
          .Bool("AllowNullInAllParams", &TCommand::AllowNullInAllParams, std::nullopt)
          .Event("OnCommand", &TCommand::OnCommand)
          .Build();
  return info;
}

const TClassInfo& TCommands::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TCommands>("TCommands", &TCollection::StaticClassInfo()).Build();
  return info;
}

const TClassInfo& TExtraInfo::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TExtraInfo>("TExtraInfo", &TPersistent::StaticClassInfo())
          .Enum("Allocation", &TExtraInfo::Allocation, PluginAllocationType(), paUndefined)
          .Str("StartupCommand", &TExtraInfo::StartupCommand)
          .Strings("StrPairs", &TExtraInfo::StrPairs)
          .Build();
  return info;
}

const TClassInfo& TMenuMerging::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TMenuMerging>("TMenuMerging", &TPersistent::StaticClassInfo())
          .Bool("Automatic", &TMenuMerging::Automatic, true)
          .Enum("MergeType", &TMenuMerging::MergeType, MergeTypeType(), mtCreateChildItem)
          .Enum("TargetMenu", &TMenuMerging::TargetMenu, TargetMenuType(), tmPluginsTopLevelMenu)
          .Str("ValueToSearch", &TMenuMerging::ValueToSearch)
          .Build();
  return info;
}

const TClassInfo& TvltKst::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TvltKst>("TvltKst", &TvltKstBase::StaticClassInfo())
          .Str("Author", &TvltKst::Author)
          .Str("Copyright", &TvltKst::Copyright)
          .Str("DeepName", &TvltKst::DeepName)
          .Str("Version", &TvltKst::Version)
          .Str("Description", &TvltKst::Description)
          .Set("PropsToMonitor", &TvltKst::PropsToMonitor, PropToMonitorType())
          .Bool("IsKestrelLibProvider", &TvltKst::IsKestrelLibProvider, false)
          .Int("MaxInstances", &TvltKst::MaxInstances, 1)
          .Collection("Commands", &TvltKst::Commands)
          .Object("ExtraInfo", &TvltKst::ExtraInfo)
          .Object("MenuMerging", &TvltKst::MenuMerging)
          .Strings("ExpectedMessages", &TvltKst::ExpectedMessages)
          .Event("OnInitialize", &TvltKst::OnInitialize)
          .Event("OnFinalize", &TvltKst::OnFinalize)
          .Event("OnMessage", &TvltKst::OnMessage)
          .Build();
  return info;
}

KST_REGISTER_CLASS(TvltKst);

// ---- commands -------------------------------------------------------------------------------

bool ValueFitsParamType(const TKstValue& value, TParamType type) {
  using K = TKstValueKind;
  const K k = value.Kind();
  if (k == K::vkNull) return false;
  if (k == K::vkPointer) return true;
  switch (type) {
    case ptInteger:
    case ptInt64:
      return k == K::vkInteger;
    case ptBoolean:
      return k == K::vkBoolean;
    case ptChar:
    case ptWideChar:
      return k == K::vkChar || (k == K::vkString && value.RawStr().size() == 1);
    case ptExtended:
    case ptCurrency:
      return k == K::vkFloat || k == K::vkInteger;
    case ptString:
    case ptAnsiString:
    case ptWideString:
    case ptPChar:
    case ptPWideChar:
      return k == K::vkString || k == K::vkChar;
    case ptPointer:
    case ptObject:
    case ptClass:
      return k == K::vkObject;
    case ptVariant:
    case ptInterface:
      return true;
  }
  return false;
}

std::string TKstBitmap::Image() const {
  if (Data.size() < 4) return {};
  const auto* b = reinterpret_cast<const unsigned char*>(Data.data());
  const std::size_t n = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::size_t>(b[3]) << 24);
  if (n > Data.size() - 4) return {};
  return Data.substr(4, n);
}

void TKstBitmap::SetImage(std::string_view fileBytes) {
  Data.clear();
  if (fileBytes.empty()) return;
  const auto n = static_cast<std::uint32_t>(fileBytes.size());
  for (int i = 0; i < 4; ++i) Data += static_cast<char>((n >> (8 * i)) & 0xFF);
  Data.append(fileBytes);
}

TCommand::TCommand(TCollection* collection) : TCollectionItem(collection), Params(this) {}

TvltKst* TCommand::Plugin() const {
  return Collection() ? dynamic_cast<TvltKst*>(Collection()->Owner()) : nullptr;
}

bool TCommand::CheckParams(const TKstParams& params, std::string& message) const {
  const int given = static_cast<int>(params.size());
  if (CheckParamCount && given != ParamCount()) {
    message = Format("Command \"%s\" expects %d parameter%s, %d given",
                     {Name, ParamCount(), ParamCount() == 1 ? "" : "s", given});
    return false;
  }
  if (!CheckParamType) return true;
  const int n = std::min(given, ParamCount());
  for (int i = 0; i < n; ++i) {
    const TCommandParam* p = Params.Items(i);
    const TKstValue& v = params[static_cast<std::size_t>(i)];
    if (v.IsNull()) {
      if (AllowNullInAllParams) continue;
      message = Format("Parameter #%d (%s) of command \"%s\" may not be null", {i, p->ParamName, Name});
      return false;
    }
    if (!ValueFitsParamType(v, p->ParamType)) {
      message = Format("Parameter #%d (%s) of command \"%s\" must be of type %s, %s given",
                       {i, p->ParamName, Name, ParamTypeType().Ident(p->ParamType),
                        ValueKindName(v.Kind())});
      return false;
    }
  }
  return true;
}

TCommand* TCommands::Find(std::string_view name) const {
  for (TCommand* c : *this)
    if (SameText(c->Name, name)) return c;
  return nullptr;
}

// ---- the module -----------------------------------------------------------------------------

bool TryStrToMsgId(std::string_view text, TKstMsgId& id) {
  std::string t = Trim(text);
  int sign = 1;
  if (!t.empty() && t[0] == '-') {
    sign = -1;
    t.erase(0, 1);
  }
  long long v = 0;
  if (t.empty() || t[0] == '-' || t[0] == '+' || !TryStrToInt64(t, v)) return false;
  v *= sign;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  id = static_cast<TKstMsgId>(v);
  return true;
}

TvltKst::TvltKst(TComponent* AOwner) : TvltKstBase(AOwner), Commands(this), ExtraInfo(this) {}

TvltKst::~TvltKst() { DestroyComponents(); }

bool TvltKst::ExpectsMessage(TKstMsgId MsgId) const {
  bool any = false;
  for (const auto& item : ExpectedMessages) {
    TKstMsgId id = 0;
    if (Trim(item.s).empty()) continue;
    any = true;
    if (TryStrToMsgId(item.s, id) && id == MsgId) return true;
  }
  return !any;
}

std::string TvltKst::DisplayName() const {
  const std::string file = ExtractFileName(libraryPath_);
  if (DeepName.empty()) return file.empty() ? ClassName() : file;
  return file.empty() ? DeepName : DeepName + " (" + file + ")";
}

void TvltKst::LogIt(std::string_view text, TLogKind kind) const {
  if (manager_)
    manager_->LogIt(text, kind);
  else
    KstProcessLog().LogIt(text, kind);
}

TKstMethodResult TvltKst::TakeMessage(TKstMsgId MsgId, const TKstParams& Params) {
  TKstMethodResult Result = smrUnexpectedError;
  TvltKstMan* man = manager_;
  const std::string id = Format("%d ($%x)", {MsgId, static_cast<std::uint32_t>(MsgId)});
  if (!ExpectsMessage(MsgId)) {
    Result.Message = "Message " + id + " is not among the messages " + DisplayName() + " expects";
    LogIt(Result.Message, lkMessage);
    return Result;
  }
  if (!OnMessage.Assigned()) {
    Result.Message = "Plugin " + DisplayName() + " does not handle messages (message " + id + ")";
    LogIt(Result.Message, lkMessage);
    return Result;
  }
  LogIt("Message " + id + " to " + DisplayName(), lkMessage);
  KstGuard(this, ClassName(), "OnMessage", &Result, [&](TKstStep& Step) {
    Step = 10;
    OnMessage(this, MsgId, Params, Result);
  });
  if (man) man->ProcessDeferredUnloads();  // this module may be gone from here on
  return Result;
}

TKstMethodResult TvltKst::TakeCommand(std::string_view CommandName, const TKstParams& Params) {
  TKstMethodResult Result = smrUnexpectedError;
  TvltKstMan* man = manager_;
  TCommand* cmd = Commands.Find(CommandName);
  std::string why;
  if (!cmd) {
    Result.Message = "Command \"" + std::string(CommandName) + "\" not found in plugin " + DisplayName();
  } else if (!cmd->CheckParams(Params, why)) {
    Result.Message = why;
  } else if (!cmd->OnCommand.Assigned()) {
    Result.Message = "Command \"" + cmd->Name + "\" of plugin " + DisplayName() + " has no handler";
  } else {
    LogIt("Command \"" + cmd->Name + "\" to " + DisplayName(), lkCommand);
    KstGuard(this, ClassName(), "TakeCommand", &Result, [&](TKstStep& Step) {
      Step = 10;
      cmd->OnCommand(cmd, Params, Result);
    });
    if (man) man->ProcessDeferredUnloads();  // this module may be gone from here on
    return Result;
  }
  LogIt(Result.Message, lkException);
  return Result;
}

void TvltKst::UnloadMe() {
  if (manager_)
    manager_->UnloadPlugin(this, true);
  else
    LogIt("UnloadMe: " + DisplayName() + " was not loaded by a manager", lkWarning);
}

}  // namespace kst
