// The plugin module: one per plugin library, created by the library's RegisterKestrel
// export, its published values streamed from the library's own form resource, and driven
// by the manager that loaded it (KstManager.h).
//
// A plugin library:
//
//   class TkstFoo : public kst::TvltKst {
//     KST_CLASS(TkstFoo)
//    public:
//     explicit TkstFoo(kst::TComponent* AOwner) : TvltKst(AOwner) {}
//     void kstFooInitialize(kst::TvltKst* Sender, bool& Initialized, kst::TKstMethodResult& Result);
//   };
//   const kst::TClassInfo& TkstFoo::StaticClassInfo() {
//     static const kst::TClassInfo info =
//         kst::TClassBuilder<TkstFoo>("TkstFoo", &kst::TvltKst::StaticClassInfo())
//             .Method("kstFooInitialize", &TkstFoo::kstFooInitialize)
//             .Build();
//     return info;
//   }
//   extern "C" KST_PLUGIN_EXPORT kst::TvltKst* RegisterKestrel() { return new TkstFoo(nullptr); }
//
// and its form resource (TkstFoo.dfm, compiled into the library by kst_plugin):
//
//   object kstFoo: TkstFoo
//     OldCreateOrder = False
//     DeepName = 'Foo'
//     OnInitialize = kstFooInitialize
//   end
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "KstComponents.h"
#include "KstLog.h"
#include "KstMethodResult.h"
#include "KstValues.h"

#define KST_PLUGIN_EXPORT __attribute__((visibility("default")))

namespace kst {

class TvltKst;
class TvltKstMan;
class TCommand;

// ---- the data module ----------------------------------------------------------------------

using TNotifyEvent = TKstEvent<void(TComponent* Sender)>;

// A non-visual container of components whose values come from a form.
class TDataModule : public TComponent {
  KST_CLASS(TDataModule)
 public:
  explicit TDataModule(TComponent* AOwner) : TComponent(AOwner) {}
  bool OldCreateOrder = false;
  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
};

// The base of the plugin module and the manager.
class TvltKstBase : public TDataModule {
  KST_CLASS(TvltKstBase)
 public:
  explicit TvltKstBase(TComponent* AOwner);
  std::string About;  // "Veltrano Kestrel v2.2.00"

  // Writes an entry into the log that this object belongs to.
  virtual void LogIt(std::string_view text, TLogKind kind) const = 0;
};

// ---- commands -------------------------------------------------------------------------------

// The parameter types; the numbers are the tool set's parameter type numbering.
enum TParamType : std::uint8_t {
  ptInteger = 0,
  ptBoolean = 1,
  ptChar = 2,
  ptExtended = 3,
  ptString = 4,
  ptPointer = 5,
  ptPChar = 6,
  ptObject = 7,
  ptClass = 8,
  ptWideChar = 9,
  ptPWideChar = 10,
  ptAnsiString = 11,
  ptCurrency = 12,
  ptVariant = 13,
  ptInterface = 14,
  ptWideString = 15,
  ptInt64 = 16,
};
const TEnumInfo& ParamTypeType();

// Whether a value passed to a command suits a parameter of that type. A pointer suits
// every type (a receiver of that type); a null suits none (nulls are the concern of
// AllowNullInAllParams); Variant and Interface take anything.
bool ValueFitsParamType(const TKstValue& value, TParamType type);

class TCommandParam : public TCollectionItem {
  KST_CLASS(TCommandParam)
 public:
  explicit TCommandParam(TCollection* collection) : TCollectionItem(collection) {}
  std::string ParamName;
  TParamType ParamType = ptInteger;
};

class TCommandParams : public TOwnedCollection<TCommandParam> {
  KST_CLASS(TCommandParams)
 public:
  using TOwnedCollection::TOwnedCollection;
};

// A picture as a form stores it: "Bitmap.Data" holds a 4-byte little-endian size and the
// picture file's bytes (a BMP, or a PNG).
class TKstBitmap : public TPersistent {
  KST_CLASS(TKstBitmap)
 public:
  std::string Data;
  bool Empty() const { return Data.empty(); }
  // The picture file's bytes, without the size in front ("" when empty or malformed).
  std::string Image() const;
  void SetImage(std::string_view fileBytes);
};

using TCommandEvent =
    TKstEvent<void(TCommand* Sender, const TKstParams& Params, TKstMethodResult& Result)>;

class TCommand : public TCollectionItem {
  KST_CLASS(TCommand)
 public:
  explicit TCommand(TCollection* collection);
  std::string Name;
  std::string Caption;
  std::string Hint;
  TKstBitmap Bitmap;
  TCommandParams Params;
  // A form always stores these three; a command made in code checks its parameters.
  bool CheckParamType = true;
  bool CheckParamCount = true;
  bool AllowNullInAllParams = false;
  TCommandEvent OnCommand;

  int ParamCount() const { return Params.Count(); }
  // The module that offers this command (null for a command outside a module).
  TvltKst* Plugin() const;
  // Checks the parameters against the declaration as the command's flags ask; on failure
  // returns false with the reason in message.
  bool CheckParams(const TKstParams& params, std::string& message) const;
};

class TCommands : public TOwnedCollection<TCommand> {
  KST_CLASS(TCommands)
 public:
  using TOwnedCollection::TOwnedCollection;
  // The command of that name (ignoring case), or null.
  TCommand* Find(std::string_view name) const;
};

// ---- extra information and menu merging ---------------------------------------------------

enum TPluginAllocation : std::uint8_t { paUndefined = 0, paResident = 1, paTransient = 2, paMixed = 3 };
const TEnumInfo& PluginAllocationType();

class TExtraInfo : public TPersistent {
  KST_CLASS(TExtraInfo)
 public:
  explicit TExtraInfo(TvltKst* plugin) : plugin_(plugin) {}
  TPluginAllocation Allocation = paUndefined;
  std::string StartupCommand;
  TStringList StrPairs;  // Name=Value lines ("App.Group=Project Tools", "Hooker=Yes" ...)
  TvltKst* Plugin() const { return plugin_; }

 private:
  TvltKst* plugin_;
};

enum TMergeType : std::uint8_t { mtCreateChildItem = 0, mtCreateNewItemBelow = 1 };
enum TTargetMenu : std::uint8_t { tmPluginsTopLevelMenu = 0, tmSearchByIndex = 1 };
const TEnumInfo& MergeTypeType();
const TEnumInfo& TargetMenuType();

class TMenuMerging : public TPersistent {
  KST_CLASS(TMenuMerging)
 public:
  bool Automatic = true;
  TMergeType MergeType = mtCreateChildItem;
  TTargetMenu TargetMenu = tmPluginsTopLevelMenu;
  std::string ValueToSearch;
};

// The published values a module may ask to be told about.
enum TPropToMonitor : std::uint8_t {
  pmAuthor,
  pmCopyright,
  pmDeepName,
  pmVersion,
  pmDescription,
  pmMaxInstances,
  pmCommands,
  pmExtraInfo,
  pmMenuMerging,
  pmExpectedMessages,
};
using TPropsToMonitor = TSet<TPropToMonitor>;
const TEnumInfo& PropToMonitorType();

// ---- the module ---------------------------------------------------------------------------

using TKstMsgId = std::int32_t;

// OnInitialize: Initialized starts True and Result as smrUnexpectedError; the load fails
// when the handler leaves Result a failure or sets Initialized to False.
using TInitializeEvent =
    TKstEvent<void(TvltKst* Sender, bool& Initialized, TKstMethodResult& Result)>;
using TFinalizeEvent = TKstEvent<void(TvltKst* Sender, TKstMethodResult& Result)>;
using TMessageEvent = TKstEvent<void(TvltKst* Sender, TKstMsgId MsgId, const TKstParams& Params,
                                     TKstMethodResult& Result)>;

class TvltKst : public TvltKstBase {
  KST_CLASS(TvltKst)
 public:
  explicit TvltKst(TComponent* AOwner);
  ~TvltKst() override;

  // Published values, streamed from the library's form resource.
  std::string Author;
  std::string Copyright;
  std::string DeepName;
  std::string Version;
  std::string Description;
  TPropsToMonitor PropsToMonitor;
  bool IsKestrelLibProvider = false;
  std::uint16_t MaxInstances = 1;  // 0: any number of instances
  TCommands Commands;
  TExtraInfo ExtraInfo;
  TMenuMerging MenuMerging;
  // The message ids the module wants ("53249", "$D001"); when the list is not empty, other
  // messages do not reach OnMessage.
  TStringList ExpectedMessages;
  TInitializeEvent OnInitialize;
  TFinalizeEvent OnFinalize;
  TMessageEvent OnMessage;

  // Set by the manager that loaded the module.
  TvltKstMan* Manager() const { return manager_; }
  const std::string& LibraryPath() const { return libraryPath_; }
  // Whether the library lists the engine library among the libraries it needs.
  bool BuiltWithRunTimePackages() const { return builtWithRunTimePackages_; }
  // Whether it was loaded as a service (LoadPlugin's first argument).
  bool LoadedAsService() const { return loadedAsService_; }
  // Set by a host that loads hookers (the menu grabber, the IDE expert).
  bool LoadedByHookerHost = false;

  // Passes a message to OnMessage. A message the module does not expect, or a module
  // without OnMessage, gives a failure naming the message.
  TKstMethodResult TakeMessage(TKstMsgId MsgId, const TKstParams& Params);
  // Runs the named command's OnCommand after checking its parameters.
  TKstMethodResult TakeCommand(std::string_view CommandName, const TKstParams& Params);
  // Asks the manager to unload this module's library once the code that asked has
  // returned (never while the library's code is on the stack).
  void UnloadMe();
  bool UnloadPending() const { return unloadPending_; }

  // Whether the message id is among ExpectedMessages (true when the list is empty).
  bool ExpectsMessage(TKstMsgId MsgId) const;

  void LogIt(std::string_view text, TLogKind kind) const override;
  // "DeepName" (file name) for messages; the file name alone when DeepName is empty.
  std::string DisplayName() const;

 private:
  friend class TvltKstMan;
  TvltKstMan* manager_ = nullptr;
  std::string libraryPath_;
  bool builtWithRunTimePackages_ = false;
  bool loadedAsService_ = false;
  bool unloadPending_ = false;
};

// The signature of the RegisterKestrel export.
using TRegisterKestrel = TvltKst* (*)();

// A message id written as the tool set writes them ("53249", "$D001", "-5"); false when
// the text is not one.
bool TryStrToMsgId(std::string_view text, TKstMsgId& id);

}  // namespace kst
