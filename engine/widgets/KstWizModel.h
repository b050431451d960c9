// TvltWizModel: the model description component that every model plugin holds (its
// object in the model module's form, streamed like any component). The wizard finds it
// among the loaded model module's components and reads from it which steps the model
// supports, the model's own custom-directives page, and the hook it calls for every model
// file during generation.
//
// In the model's form:
//
//   object WizModel: TvltWizModel
//     PageSupport.SupportsMessages = True
//     PageSupport.SupportsCommands = True
//     OnModelFile = ooPinClassModelFile
//   end
#pragma once

#include <QPointer>

#include <string>

#include "KstComponents.h"
#include "KstCustomDirectives.h"
#include "KstMethodResult.h"

namespace kst {

class TvltWizModel;

// The model's support flags, in this order.
class TvltPageSupport : public TPersistent {
  KST_CLASS(TvltPageSupport)
 public:
  bool SupportsDualMode = false;       // the General Directives page may offer dual mode
  bool SupportsMessages = false;       // the Messages step
  bool SupportsCommands = false;       // the Commands step
  bool SupportsCustomClasses = false;  // the Custom Classes step
  // Not read by the wizard: whether the Custom Directives step is offered depends on the
  // model providing a CustomDirsPage. Kept so that model forms holding it read and write.
  bool SupportsCustomDirectives = false;
  bool SupportsMultiInstance = false;  // the Behavior page lets MaxInstances be edited
  bool SupportsSafeBlocks = false;     // the General Directives page offers safe blocks
};

// Called for each model file before it is processed or copied: Source is the model file,
// Target the output file; the handler may redirect Target and switch Process (run the file
// through the model processor) and Include (write it at all). Result is the handler's own.
using TModelFileEvent =
    TKstEvent<void(TvltWizModel* Sender, const std::string& Source, std::string& Target,
                   bool& Process, bool& Include, TKstMethodResult& Result)>;

class TvltWizModel : public TComponent {
  KST_CLASS(TvltWizModel)
 public:
  explicit TvltWizModel(TComponent* AOwner) : TComponent(AOwner) {}

  TvltPageSupport PageSupport;
  // The model's custom-directives page, set by the model plugin when it creates the page
  // (it stays the plugin's to free; the reference clears itself when the page is deleted).
  // Not streamed. Null when the model has no custom directives.
  QPointer<TfrmCustomDirectivesBase> CustomDirsPage;
  TModelFileEvent OnModelFile;

  // Calls OnModelFile when it is assigned, inside the exception guard: an exception in the
  // model's handler is logged and leaves Result a failure, and never reaches the caller.
  // Returns whether a handler ran.
  bool DoModelFile(const std::string& Source, std::string& Target, bool& Process, bool& Include,
                   TKstMethodResult& Result);
};

}  // namespace kst
