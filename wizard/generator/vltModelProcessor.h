// The model processor: turns an annotated model source file into the source text of a new
// project. It decides "dd" switches of compiler-style conditionals ({$IFDEF ddX} ...),
// expands loops over lists ({#BEGIN Command} ... {#END}), fills in values and counters
// ({#VAR Command.Name}, {#VAR ZeeZee}) and rewrites the per-item placeholder words into
// value constructs. Everything project-specific reaches it through two Name=Value tables,
// Data (variables and lists) and DDir (switches, "1" or "0").
//
// Bytes in, bytes out: the text is never re-encoded; keywords and table names ignore case
// (ASCII only), values are compared exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "KstFiles.h"
#include "KstStrings.h"

namespace kst {

// The screen cursor while Execute runs. A GUI fills this seam in: Begin saves the current
// cursor and shows the hourglass, End puts the saved cursor back. The processor itself
// links no GUI; without a seam it leaves the cursor alone.
class IScreenCursor {
 public:
  virtual ~IScreenCursor() = default;
  virtual void Begin() = 0;
  virtual void End() = 0;
};

// What NextDir finds: all zero or empty when nothing was found. Positions are 1-based.
struct TNextDirResult {
  std::uint8_t Kind = 0;     // 1 DEFINE, 2 UNDEF, 3 IFDEF, 4 IFNDEF, 5 ELSE, 6 ENDIF
  std::size_t Pos = 0;       // the opening brace
  std::size_t NextPos = 0;   // just after the closing "}" (after the keyword when none)
  std::string Param;         // between keyword and "}", trimmed
  std::string Text;          // the construct from "{" to "}" inclusive
};

// What NextPound finds; Kind 1 BEGIN, 2 END, 3 VAR. When the parameter holds a space,
// Param stops before it and Options holds the rest with every space turned into a line
// break, so that it reads as Name=Value lines.
struct TNextPoundResult {
  std::uint8_t Kind = 0;
  std::size_t Pos = 0;
  std::size_t NextPos = 0;
  std::string Param;
  std::string Text;
  std::string Options;
};

// One open conditional ({$IFDEF} or {$IFNDEF}) of a directive pass.
struct TDirNode {
  std::uint8_t Kind = 0;  // 3 IFDEF, 4 IFNDEF
  std::string Name;
  bool Condition = false;
  bool IsDD = false;  // the name begins with lower-case "dd": decided here, not by the compiler
  std::size_t IfPos = 0, ElsePos = 0, EndPos = 0;
  std::size_t IfLast = 0, ElseLast = 0, EndLast = 0;
  int Level = 0;
  TDirNode* Parent = nullptr;
};

// One open block construct ({#BEGIN} or {#VAR}) of a block pass.
struct TBlockNode {
  std::uint8_t Kind = 0;
  std::string Name;
  std::string BeginText, EndText;
  std::size_t BeginPos = 0, EndPos = 0;
  std::size_t BeginLast = 0, EndLast = 0;
  int Level = 0;
  TBlockNode* Parent = nullptr;
  bool IsLoop = false;
  TStringList Options;
  TStringList Excepts;
  std::string InitialValue, Step, Context;
  // For a {#VAR}, worked out once when the text is read: a field of the current command's
  // current parameter ("Command.Param.x", 1) or of the current command ("Command.x", 2),
  // with where x starts in Name; 0 for any other name.
  std::uint8_t FieldOf = 0;
  std::size_t FieldAt = 0;
  bool FieldPlain = false;  // the name holds no "="
};

// What ResolveName makes of a name: the table key it stands for, its value, and the
// number of items when it names a list.
struct TResolvedName {
  std::string Key;
  std::string Value;
  int Count = 0;
};

class TvltModelProcessor {
 public:
  // Loops and conditionals nested deeper than this stop Execute with an error: each
  // level is processed again by the level above, so the depth is what bounds the stack
  // and the work on absurd input. Real models nest two or three deep.
  static constexpr int MaxNesting = 64;
  // The text one Execute may expand to, in bytes; 0 means the default, 256 MiB or eight
  // times the size of Input and Data, whichever is larger. What counts is the text the
  // loops really produce, each byte once: the model's own text, the values filled in, and
  // the marks that hold the place of the constructs taken out (a loop turn that yields
  // nothing else still yields those). A loop nested in a loop over the same list
  // multiplies its body at every level; the limit turns such a runaway into an error
  // before it exhausts memory. A run that expands to exactly the limit succeeds.
  std::size_t WorkLimit = 0;
  // The cursor seam; not owned, may be null.
  IScreenCursor* ScreenCursor = nullptr;

 private:
  std::vector<std::unique_ptr<TDirNode>> dirStack_;

 public:
  TStringList Data;    // variables and lists, Name=Value
  // More of Data, held compactly: Name=Value entries in one buffer, entry i ending at
  // Ends[i]. Without Starts the entries follow one another in Text (up to 4 GiB); with
  // Starts, entry i begins at Starts[i] in File, the table file as it stands on disk
  // (mapped, never copied), or, where the top bit of Starts[i] is set, at the rest of it in
  // Text (an entry that had to be rewritten, say for an escape in its value). Its entries
  // are looked up after those of Data, as if they followed them, and are never changed: a
  // value the run sets for one of their names goes to Data, where it is found first from
  // then on. A table of a million entries costs an offset or two per entry here instead of
  // a string apiece.
  struct TDataText {
    static constexpr std::uint32_t kInText = 0x80000000u;
    std::string Text;
    std::vector<std::uint32_t> Ends;
    std::vector<std::uint32_t> Starts;
    std::shared_ptr<const TInputBytes> File;
    // Filled in by a reader that has each entry at hand anyway, so that indexing a large
    // table needs no second pass over it: for every entry (each holding "="), the hash of
    // its name (the part before the first "=") as NameHash gives it; the bytes below 32
    // all entries hold, bit c for byte c, as ControlBytesOf gives them; whether any holds
    // a "{". Hashes left empty, the index works them out itself.
    std::vector<std::uint32_t> Hashes;
    std::uint32_t ControlBytes = 0;
    bool Braces = false;
    static std::uint32_t NameHash(std::string_view name);
    static std::uint32_t ControlBytesOf(std::string_view entry);
    std::size_t Count() const { return Ends.size(); }
    std::string_view Entry(std::size_t i) const {
      if (Starts.empty()) {
        const std::size_t from = i ? Ends[i - 1] : 0;
        return std::string_view(Text).substr(from, Ends[i] - from);
      }
      const std::uint32_t from = Starts[i];
      const char* base = from & kInText ? Text.data() : File->Bytes().data();
      const std::uint32_t at = from & ~kInText;
      return std::string_view(base + at, Ends[i] - at);
    }
    // Hands back the memory of the file's pages that hold entries [from, to): reading
    // them again brings them back from the system's file cache. A table read through
    // once, or swept item by item, need not stay whole in the process's memory.
    void Release(std::size_t from, std::size_t to) const {
      if (!File || Starts.empty() || from >= to || from >= Count()) return;
      const auto fileStart = [&](std::size_t i) -> std::size_t {
        for (; i < Count(); ++i)
          if (!(Starts[i] & kInText)) return Starts[i];
        return File->Bytes().size();
      };
      File->Release(fileStart(from), to >= Count() ? File->Bytes().size() : fileStart(to));
    }
  };
  TDataText DataText;
  TStringList DDir;    // switches, Name=Value with "1" (defined) or "0" (undefined)
  TStringList Input;   // the text to process
  TStringList Output;  // the processed text

  TvltModelProcessor();
  ~TvltModelProcessor();
  TvltModelProcessor(const TvltModelProcessor&) = delete;
  TvltModelProcessor& operator=(const TvltModelProcessor&) = delete;

  // Processes Input into Output with the current tables. Returns true and an empty
  // ErrorText on success. Loop indexes and counters written to Data, and DEFINE/UNDEF
  // changes to DDir, stay for the next call. On an error Output is empty and both tables
  // are as they were before the call.
  bool Execute(std::string& ErrorText);
  // The same run, with the result handed over as one text (every line followed by CR LF,
  // exactly what Output.Text() would give after Execute) instead of filling Output, which
  // is left empty. For a large result this saves splitting it into lines and joining
  // them again.
  bool Execute(std::string& ErrorText, std::string& OutputText);
  // The same run, with the result handed to Sink piece by piece, in order, as it is
  // produced (every piece a run of whole lines), so that a large result is never held
  // whole; Output is left empty. Sink returns false when it cannot take a piece, which
  // stops the run with an error. On an error what Sink was given is incomplete: throw it
  // away.
  using TSink = std::function<bool(std::string_view)>;
  bool Execute(std::string& ErrorText, const TSink& Sink);
  // About how much of the result a run with a sink holds before it hands a piece over.
  std::size_t PieceBytes = std::size_t{1} << 20;

  // The eleven per-item placeholder words, rewritten into value constructs.
  static std::string TranslatePlaceholders(const std::string& S);
  // Scanners: S is the text, P the 1-based start position. SU, an upper-cased copy of S,
  // is not needed (keywords are matched in any case) and may be empty.
  static TNextDirResult NextDir(std::string_view S, std::string_view SU, std::size_t P);
  static TNextPoundResult NextPound(std::string_view S, std::string_view SU, std::size_t P);
  // Replaces " FlagName}" by " ddTrue}" or " ddFalse}" in T.
  static void SetFlagWord(std::string& T, std::string_view FlagName, bool Value);
  // Resolves a list or value name against Data (see the .cpp for the name shapes).
  TResolvedName ResolveName(std::string_view N);

  // Warnings about constructs that do not pair up in a model text (a stray {#END} or
  // {$ENDIF}, a {#BEGIN} or {$IFDEF} never closed, a construct without its "}", one whose
  // parameter runs over a line break to a "}" lines later), each as "line N: ...". Execute
  // copes with all of them; this tells a model author about them.
  static std::vector<std::string> BalanceWarnings(std::string_view S);

 private:
  // A Name=Value table with a hash index over its names, so that looking a name up does
  // not walk the whole table. Gives the results of the string list's own Values and
  // SetValue: names ignore case (unless the list is case-sensitive), the first line with
  // a name wins, a name holding "=" never matches. It also records every change, so that
  // a run that fails can put the table back as it was.
  class TNameIndex {
   public:
    void Attach(TStringList& list, const TDataText* base = nullptr);
    void Detach();
    int Find(std::string_view name) const;
    // The value of a name, or of a line, as a view into the list: valid until it changes.
    std::string_view View(std::string_view name) const;
    std::string_view ViewAt(int line) const;
    std::string_view ViewAt(int line, std::size_t nameSize) const;
    // Find and View for an item's field, trying the lines after the previous one first.
    // plain: the caller knows that the name holds no "=".
    int FindNear(std::string_view name, bool plain = false) const;
    std::string_view ViewNear(std::string_view name, bool plain = false) const;

    // Sets a (never empty) value: in place when the name is there, else a new line.
    void Set(std::string_view name, std::string_view value);
    // Undoes every change since Attach.
    void Undo();
    // The bytes below 32 that the lines indexed last hold, bit c for byte c.
    std::uint32_t ControlBytes() const { return controls_; }
    // Whether a value may hold "{" (false: none of the lines does).
    bool MayHoldBraces() const { return braces_; }
    // A name looked up before, remembered with the line it was found on: a line once
    // found keeps its place and its name for the rest of a run (lines are changed in
    // place or added at the end), so asking again needs no hashing. Valid only for the
    // attachment it was filled in.
    struct Memo {
      std::string name;
      int line = -1;
      int step = 0;  // from the line found before to this one
      std::uint32_t generation = 0;
    };
    int Find(std::string_view name, Memo& memo) const;
    // View for the first field read of an item, which lies beyond the lines read last:
    // through the memo of the same field of the items before, and the item's next fields
    // are then looked for near it.
    std::string_view ViewFirst(std::string_view name, Memo& memo) const;
    // Whether line holds name and is the first line with it: Find's answer.
    bool IsLineOf(std::int64_t line, std::string_view name) const;
    // Set for a name found with a memo: rewrites the line in its own buffer.
    void Set(std::string_view name, std::string_view value, Memo& memo);

   private:
    struct Slot {
      std::uint32_t hash = 0;
      int line = -1;  // -1: free
    };
    struct Saved {
      int line;
      std::string old;
    };
    // Lines from kBase on are the entries of the base text, kBase + i for entry i.
    static constexpr int kBase = 1 << 30;
    static bool IsBase(int line) { return line >= kBase; }
    // A line read through the list's iterator: inline, where indexing the list checks the
    // index out of line, and Find and the index read lines by the million.
    std::string_view LineAt(int i) const {
      if (i >= kBase) {
        // TDataText::Entry, with the file's bytes looked up once per attachment.
        const std::size_t k = static_cast<std::size_t>(i - kBase);
        if (!baseStarts_) return base_->Entry(k);
        const std::uint32_t from = baseStarts_[k];
        const char* bytes = from & TDataText::kInText ? base_->Text.data() : baseFile_;
        const std::uint32_t at = from & ~TDataText::kInText;
        return std::string_view(bytes + at, baseEnds_[k] - at);
      }
      return (list_->begin() + i)->s;
    }
    bool IsFirst(int line) const {
      return line >= kBase ? firstBase_[static_cast<std::size_t>(line - kBase)]
                           : first_[static_cast<std::size_t>(line)];
    }
    void SetFirst(int line, bool value) {
      if (line >= kBase)
        firstBase_[static_cast<std::size_t>(line - kBase)] = value;
      else
        first_[static_cast<std::size_t>(line)] = value;
    }
    // The last line of the part (list or base) a line belongs to.
    int LastOf(int line) const {
      return line >= kBase ? kBase + static_cast<int>(base_->Count()) - 1 : list_->Count() - 1;
    }
    // The slot a hash belongs in (the high bits of hash times size: any size will do),
    // and the slot after one, round the end.
    std::size_t Home(std::uint32_t hash) const {
      return static_cast<std::size_t>((std::uint64_t{hash} * slots_.size()) >> 32);
    }
    std::size_t Next(std::size_t i) const { return i + 1 == slots_.size() ? 0 : i + 1; }
    std::uint32_t HashOf(std::string_view name) const;
    bool SameName(std::string_view a, std::string_view b) const;
    // unnamedBefore: the caller has found no earlier line with the line's name.
    void Insert(int line, bool unnamedBefore = false);
    void Put(std::string_view name, std::string_view value, int found);
    void Rebuild();
    TStringList* list_ = nullptr;
    const TDataText* base_ = nullptr;  // null when there is none
    const std::uint32_t* baseStarts_ = nullptr;  // its Starts, when it has them
    const std::uint32_t* baseEnds_ = nullptr;
    const char* baseFile_ = nullptr;
    std::vector<bool> firstBase_;
    bool sorted_ = false;  // a sorted list moves lines on every change: no index, a copy to undo
    std::vector<Slot> slots_;
    std::vector<bool> first_;  // per line: the first line with its name
    mutable int hint_ = -1;    // the line FindNear found last
    std::size_t used_ = 0;
    std::uint32_t controls_ = 0;
    bool braces_ = true;
    // Undo record: lines added after the first `attachedCount_` go, and each original line
    // changed keeps its first old text.
    int attachedCount_ = 0;
    std::vector<bool> changed_;
    std::vector<Saved> savedLines_;
    std::unique_ptr<TStringList> sortedCopy_;
    std::uint32_t generation_ = 1;  // changes whenever lines may have moved
    void Changing(int line);
  };

  struct TScanCache;
  // A text of the block pass read once: what to copy, which values to fill in and which
  // loops to expand, in order. A loop body is read once per run (twice when a per-item
  // flag gives it two shapes), not once per item.
  struct TBlockPlan;
  struct TBlockLoop;
  static std::unique_ptr<TBlockPlan> PlanBlocks(std::string_view S);
  void RunBlocks(const TBlockPlan& Plan, std::string_view S, int ItemIndex, std::string& R);
  void ExpandLoop(TBlockLoop& Loop, std::string& R);
  struct TResolvedView {
    std::string Key;
    std::string_view Value;
    int Count = 0;
  };
  void Resolve(std::string_view N, TResolvedView& r);
  void AppendVarValue(const TBlockNode& Node, int ItemIndex, std::string& R);
  // The directive pass over a branch of a conditional.
  std::string ProcessDirectives(const std::string& S);
  void ProcessDirectivesInPlace(std::string& T, bool* Closed = nullptr);
  // The directive pass over S, into R, or over S itself when Over is S (returns whether
  // the result ended there).
  bool DirectivePass(const std::string& S, std::string* Over, std::string& R,
                     bool* Closed = nullptr);
  // The text a whole conditional of S stands for, handed to Out piece by piece.
  void ConditionalOutput(const std::string& S, const TDirNode& Node,
                         const std::function<void(std::string_view)>& Out);
  bool Run(std::string& ErrorText, std::string* Whole, const TSink* Sink);
  // The passes after the block pass, over a piece of its result. With Closed, *Closed
  // is set to false (and the piece left half done) when the piece ends inside a
  // conditional or holds a construct whose "}" lies beyond it.
  void FinishPiece(std::string& T, bool* Closed = nullptr);
  // With a sink: hands over the finished lines at the front of R once there are enough.
  void HandOver(std::string& R);
  void CleanupMarkers(std::string& R) const;
  void CleanupMarkedLines(std::string& T) const;
  // oldMarks: the text holds the mark of old ({REMOVE_ME}) somewhere.
  bool OnlyMarkers(std::string_view line, bool oldMarks) const;
  std::size_t StripMarkers(char* out, std::string_view line, bool oldMarks) const;
  void Charge(std::size_t bytes);

  TNameIndex data_;
  TResolvedView scratch_;
  // Names Resolve asks for again and again: the current command, and its parameter
  // count and current parameter.
  TNameIndex::Memo commandIndex_, paramCount_, paramIndex_;
  // The key of the current item's fields up to the field's name ("Command.#3.Param.#1."),
  // as it was worked out from the loops' indexes: good until a loop moves on. Only loops
  // set indexes, and each time they do, indexVersion_ changes.
  struct TPrefixCache {
    std::uint64_t version = 0;
    std::string list;  // the list, for a prefix of a list of the model's own
    std::string prefix;
  };
  std::uint64_t indexVersion_ = 1;
  std::uint64_t commandVersion_ = 1;  // changes whenever Command.Index may have
  TPrefixCache commandPrefix_, paramPrefix_, listPrefix_;
  // And a counter's value and step, read and written once per value it fills in.
  TNameIndex::Memo counterValue_, counterStep_;
  TNameIndex ddir_;
  bool executing_ = false;
  // Whether the loop item being expanded is the first one the loop produces (an item
  // skipped as a model built-in does not count), where counters start afresh.
  bool firstItem_ = false;
  // The byte that stands for "{" inside values taken from Data while the directive pass
  // runs, so that a value is never read as model text; one the run's text never holds.
  char valueBrace_ = '{';
  bool bracesHidden_ = false;  // some value filled in had a brace
  // The mark left where a construct was taken out, for the cleanup to find: one more byte
  // the run's text never holds (markByte_), or a text when no such byte is free.
  char markByte_ = 0;
  std::string marker_ = "{REMOVE_ME}";
  std::size_t work_ = 0;
  const TSink* sink_ = nullptr;
  std::size_t handedOver_ = 0;  // bytes of the block pass's result already handed over
  std::size_t nextHandOver_ = 0;
  std::string piece_;
  // While a piece is tried: the switches DEFINE and UNDEF change, line and old text.
  std::vector<std::pair<int, std::string>>* ddirLog_ = nullptr;
  int loopDepth_ = 0;  // loops being expanded, one in the other
  std::size_t workLimit_ = 0;
};

}  // namespace kst
