#include "KstW_Okay.h"

#include "KstW_Ident.h"
#include "KstW_MsgIDs.h"

namespace kst {

namespace {
bool Refuse(std::string& Advice, std::string& Focus, const char* control, std::string text) {
  Focus = control;
  Advice = std::move(text);
  return false;
}
bool Accept(std::string& Advice, std::string& Focus) {
  Advice.clear();
  Focus.clear();
  return true;
}
}  // namespace

bool Okay_Declaration(TDeclarationData& Data, std::string& Advice, std::string& Focus) {
  Advice = UndefinedAdvice;
  Focus.clear();
  const std::string R = Trim(Data.Radix);
  if (R.empty()) return Refuse(Advice, Focus, "ediRadix", "Name Radix cannot be blank.");
  if (!IsValidIdent(R))
    return Refuse(Advice, Focus, "ediRadix", "Name Radix is not a valid Pascal identifier: '" + R + "'");
  if (IsReservedWord(R))
    return Refuse(Advice, Focus, "ediRadix", "Cannot use a Delphi reserved word as Name Radix: '" + R + "'");
  const TDeclarationNames names = DeriveNames(R, Data.BinExt);
  if (IsReservedIdent(names.ClassName) || IsReservedIdent(names.TClassName))
    return Refuse(Advice, Focus, "ediRadix",
                  "Name Radix '" + R + "' points to a reserved identifier: '" + names.TClassName + "'");
  Data.Radix = R;

  const std::string E = Trim(Data.BinExt);
  if (E.empty()) return Refuse(Advice, Focus, "ediBinExt", "Binary Extension cannot be blank.");
  if (!IsValidIdent(E))
    return Refuse(Advice, Focus, "ediBinExt", "Binary Extension is not a valid Pascal identifier: '" + E + "'");
  Data.BinExt = E;
  return Accept(Advice, Focus);
}

bool Okay_Authoring(const TAuthoringData&, std::string& Advice, std::string& Focus) {
  return Accept(Advice, Focus);
}

bool Okay_Behavior(TBehaviorData& Data, std::string& Advice, std::string& Focus) {
  Advice = UndefinedAdvice;
  Focus.clear();
  std::string S = Trim(Data.MaxInstances);
  if (S.empty()) S = "0";
  int value = -1;
  if (!TryStrToInt(S, value)) value = -1;
  if (value < 0)
    return Refuse(Advice, Focus, "ediMaxInstances", "MaxInstances must hold an unsigned integer value.");
  Data.MaxInstances = S;
  return Accept(Advice, Focus);
}

bool Okay_Messages(const TMessagesData& Data, std::string& Advice, std::string& Focus) {
  Advice = UndefinedAdvice;
  Focus.clear();
  if (const int i = FindDuplicateMsgID(Data.List); i >= 0)
    return Refuse(Advice, Focus, "lbxMessages",
                  "Message ID " + Data.List[static_cast<std::size_t>(i)] + " is listed more than once.");
  return Accept(Advice, Focus);
}

}  // namespace kst
