// Converting a form of several megabytes both ways. Run at two sizes: the cost should
// grow linearly, so twice the form takes about twice the time (throughput stays level).
//   build/bench/bench_forms            (sizes 4, 8 and 16 MB of text)
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "KstForms.h"

namespace {

using namespace kst;

// A plugin data module with many components, each with the usual mix of values: numbers,
// identifiers, sets, strings long and short, wide strings, string lists, a collection and
// binary data. Grows until its text form reaches `bytes`.
TFormObject MakeForm(std::size_t bytes) {
  TFormObject root;
  root.Name = "kstBig";
  root.ClassName = "TkstBig";
  root.SetProperty("OldCreateOrder", TFormValue::Boolean(false));
  std::size_t size = 0;
  std::string blob;
  for (int i = 0; i < 300; ++i) blob += static_cast<char>(i * 37);
  for (int n = 0; size < bytes; ++n) {
    TFormObject c;
    c.Name = "Component" + std::to_string(n);
    c.ClassName = n % 2 ? "TvltCommandPanel" : "TvltDataView";
    c.SetProperty("Left", TFormValue::Integer(n % 1000));
    c.SetProperty("Top", TFormValue::Integer(n * 7));
    c.SetProperty("Tag", TFormValue::Integer(100000 + n));
    c.SetProperty("Scale", TFormValue::Extended(1.0L + n / 1000.0L));
    c.SetProperty("Align", TFormValue::Ident("alClient"));
    c.SetProperty("Options", TFormValue::SetOf({"voShowHeader", "voAutoSize", "voReadOnly"}));
    c.SetProperty("Caption", TFormValue::String("Component number " + std::to_string(n)));
    c.SetProperty("Hint", TFormValue::String(std::string(150, 'h') + "'quoted'\r\nnext line"));
    c.SetProperty("Title", TFormValue::WideString(u"Stra\u00DFe \u20AC " + std::u16string(40, u'w')));
    c.SetProperty("Lines.Strings", TFormValue::Strings({"first line of the list", "second",
                                                         std::string(90, 'l'), ""}));
    std::vector<TFormCollectionItem> items(3);
    for (auto& it : items) {
      it.Properties.push_back({"Name", TFormValue::String("Column")});
      it.Properties.push_back({"Width", TFormValue::Integer(64)});
    }
    c.SetProperty("Columns", TFormValue::Collection(items));
    c.SetProperty("Glyph.Data", TFormValue::Binary(blob));
    if (n == 0) size = WriteFormText(TFormObject(c)).size();
    root.Children.push_back(std::move(c));
    if (n > 0) size += WriteFormText(root.Children.back()).size();
  }
  return root;
}

const TFormObject& Form(std::size_t megabytes) {
  static std::map<std::size_t, TFormObject> forms;
  auto it = forms.find(megabytes);
  if (it == forms.end()) it = forms.emplace(megabytes, MakeForm(megabytes << 20)).first;
  return it->second;
}

void TextToBinary(benchmark::State& state) {
  const std::string text = WriteFormText(Form(static_cast<std::size_t>(state.range(0))));
  std::string binary, error;
  for (auto _ : state) {
    if (!ObjectTextToBinary(text, binary, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(binary.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["text_bytes"] = static_cast<double>(text.size());
}

void BinaryToText(benchmark::State& state) {
  const std::string binary = WriteFormBinary(Form(static_cast<std::size_t>(state.range(0))));
  std::string text, error;
  for (auto _ : state) {
    if (!ObjectBinaryToText(binary, text, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * binary.size()));
  state.counters["binary_bytes"] = static_cast<double>(binary.size());
}

BENCHMARK(TextToBinary)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BinaryToText)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
