// One evaluation of a relation marker: about 60 marker variables set by name, then the
// expression evaluated, through the interpreter adapter. The reference is bare muparser with
// the same names bound to doubles in a std::unordered_map, the values stored through the map,
// then Eval. Counter "ratio": our time / the reference's time (aim: 1.5 or less).
#include "Seconds.h"

#include "components/core/ExpressionInterpreter.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

// "а.", "б." and "м0." … "м9." with "арг" and four trace titles: 60 names.
std::vector<std::string> Names()
{
    std::vector<std::string> prefixes{"а.", "б."};
    for (int k = 0; k < 10; ++k)
        prefixes.push_back("м" + std::to_string(k) + ".");
    std::vector<std::string> names;
    for (const std::string& prefix : prefixes)
        for (const char* what : {"арг", "Модуль КП, дБ", "Модуль КО, дБ", "Память1", "Память2"})
            names.push_back(prefix + what);
    return names;
}

// The reference names are identifiers muparser takes as they are.
std::string Identifier(std::size_t i)
{
    std::string name(1, 'v');
    name += std::to_string(i);
    return name;
}

void RelationEvaluation(benchmark::State& state)
{
    const std::vector<std::string> names = Names();
    auto ours = components::MakeMuParserInterpreter();
    for (const std::string& name : names)
        ours->AddVariable(name);
    ours->Parse("(а.арг-б.арг)^2^0.5+б.Модуль КП, дБ-а.Модуль КП, дБ");

    mu::Parser bare;
    std::vector<std::string> identifiers;
    std::unordered_map<std::string, double> bound;
    for (std::size_t i = 0; i < names.size(); ++i) {
        identifiers.push_back(Identifier(i));
        bare.DefineVar(identifiers[i], &bound[identifiers[i]]);
    }
    bare.SetExpr("sqrt((v0-v5)^2)+v6-v1");

    double oursTime = 0, referenceTime = 0, step = 0;
    for (auto _ : state) {
        step += 1;
        double ourValue = 0, referenceValue = 0;
        const double t = Seconds([&] {
            for (std::size_t i = 0; i < names.size(); ++i)
                ours->SetVariable(names[i], step + static_cast<double>(i));
            ours->Evaluate(ourValue);
        });
        oursTime += t;
        referenceTime += Seconds([&] {
            for (std::size_t i = 0; i < names.size(); ++i)
                bound[identifiers[i]] = step + static_cast<double>(i);
            referenceValue = bare.Eval();
        });
        benchmark::DoNotOptimize(ourValue);
        benchmark::DoNotOptimize(referenceValue);
        if (ourValue != referenceValue)
            state.SkipWithError("the adapter and the reference disagree");
        state.SetIterationTime(t);
    }
    state.counters["ratio"] = oursTime / referenceTime;
}

} // namespace

BENCHMARK(RelationEvaluation)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
