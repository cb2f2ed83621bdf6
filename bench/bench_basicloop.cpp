// The script engine's own pace: a loop of 1,000,000 turns of arithmetic, run
// inside a Function and at the top level, beside the same loop in python3
// (inside a function and at module level) and in Lua 5.4 when those are
// installed; a missing interpreter is left out of the comparison. The
// engine's runs are timed in CPU time; each interpreter times its own loop
// with its CPU clock (interpreter start-up excluded), the best of three
// runs. After the runs it prints each time and the engine's ratio to each.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "base/basic/Basic.h"

namespace {

constexpr int kTurns = 1000000;

// The body of every version: x = x + i * 0.5 - (i Mod 7), for i = 1 .. n.
const char* const kInFunction = "Function Work(n)\n"
                                "    Dim i, x\n"
                                "    x = 0\n"
                                "    For i = 1 To n\n"
                                "        x = x + i * 0.5 - (i Mod 7)\n"
                                "    Next\n"
                                "    Work = x\n"
                                "End Function\n"
                                "result = Work(1000000)\n";

const char* const kAtTopLevel = "x = 0\n"
                                "For i = 1 To 1000000\n"
                                "    x = x + i * 0.5 - (i Mod 7)\n"
                                "Next\n";

const char* const kPythonInFunction = "import time\n"
                                      "def work(n):\n"
                                      "    x = 0\n"
                                      "    for i in range(1, n + 1):\n"
                                      "        x = x + i * 0.5 - (i % 7)\n"
                                      "    return x\n"
                                      "best = None\n"
                                      "for _ in range(3):\n"
                                      "    t = time.process_time()\n"
                                      "    work(1000000)\n"
                                      "    spent = time.process_time() - t\n"
                                      "    best = spent if best is None or spent < best else best\n"
                                      "print(best * 1000)\n";

const char* const kPythonAtModuleLevel = "import time\n"
                                         "best = None\n"
                                         "for _ in range(3):\n"
                                         "    t = time.process_time()\n"
                                         "    x = 0\n"
                                         "    for i in range(1, 1000001):\n"
                                         "        x = x + i * 0.5 - (i % 7)\n"
                                         "    spent = time.process_time() - t\n"
                                         "    best = spent if best is None or spent < best else best\n"
                                         "print(best * 1000)\n";

const char* const kLua = "local function work(n)\n"
                         "  local x = 0\n"
                         "  for i = 1, n do x = x + i * 0.5 - (i % 7) end\n"
                         "  return x\n"
                         "end\n"
                         "local best\n"
                         "for _ = 1, 3 do\n"
                         "  local t = os.clock()\n"
                         "  work(1000000)\n"
                         "  local spent = os.clock() - t\n"
                         "  if best == nil or spent < best then best = spent end\n"
                         "end\n"
                         "print(best * 1000)\n";

double CpuMs()
{
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return 0;
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

std::map<std::string, double>& Times()
{
    static std::map<std::string, double> times;
    return times;
}

void RunEngine(benchmark::State& state, const char* source, const char* name)
{
    qm::basic::Limits limits;
    limits.statements = 10 * kTurns;
    limits.wallMs = 600000; // room for a run under an instruction counter
    qm::basic::Engine engine(limits);
    engine.SetSource(source);
    if (!engine.Compile()) {
        state.SkipWithError(engine.LastError().message.c_str());
        return;
    }
    double best = 0;
    for (auto _ : state) {
        const double before = CpuMs();
        if (!engine.ExecuteMain()) {
            state.SkipWithError(engine.LastError().message.c_str());
            return;
        }
        const double spent = CpuMs() - before;
        if (best == 0 || spent < best)
            best = spent;
    }
    state.counters["best_cpu_ms"] = best;
    state.counters["ns_per_turn"] = best * 1e6 / kTurns;
    Times()[name] = best;
}

void BM_LoopInFunction(benchmark::State& state)
{
    RunEngine(state, kInFunction, "engine in a function");
}
BENCHMARK(BM_LoopInFunction)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_LoopAtTopLevel(benchmark::State& state)
{
    RunEngine(state, kAtTopLevel, "engine at the top level");
}
BENCHMARK(BM_LoopAtTopLevel)->Iterations(5)->Unit(benchmark::kMillisecond);

// The interpreter's own figure in ms, or a negative number when it is not
// installed or fails. The script goes in through a file: no shell quoting.
double RunInterpreter(const char* program, const char* script)
{
    char path[] = "/tmp/qm_bench_loop_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return -1;
    FILE* file = fdopen(fd, "w");
    if (file == nullptr)
        return -1;
    const bool written = std::fputs(script, file) >= 0;
    std::fclose(file);
    double ms = -1;
    if (written) {
        const std::string command = std::string(program) + " " + path + " 2>/dev/null";
        if (FILE* output = popen(command.c_str(), "r")) {
            if (std::fscanf(output, "%lf", &ms) != 1)
                ms = -1;
            if (pclose(output) != 0)
                ms = -1;
        }
    }
    std::remove(path);
    return ms;
}

// The first of the names that runs.
double FirstInterpreter(std::initializer_list<const char*> programs, const char* script)
{
    for (const char* program : programs) {
        const std::string probe = std::string("command -v ") + program + " >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0)
            return RunInterpreter(program, script);
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const std::map<std::string, double> others = {
        {"python3 in a function", FirstInterpreter({"python3"}, kPythonInFunction)},
        {"python3 at module level", FirstInterpreter({"python3"}, kPythonAtModuleLevel)},
        {"lua 5.4 in a function", FirstInterpreter({"lua5.4", "lua"}, kLua)},
    };
    std::printf("\nCPU ms of 1,000,000 turns (best of the runs):\n");
    for (const auto& [name, ms] : Times())
        std::printf("  %-26s %8.1f\n", name.c_str(), ms);
    for (const auto& [name, ms] : others) {
        if (ms < 0)
            std::printf("  %-26s (not installed)\n", name.c_str());
        else
            std::printf("  %-26s %8.1f\n", name.c_str(), ms);
    }
    const auto engine = Times().find("engine in a function");
    if (engine != Times().end() && engine->second > 0)
        for (const auto& [name, ms] : others)
            if (ms > 0)
                std::printf("engine in a function / %s: %.2f\n", name.c_str(), engine->second / ms);
    return 0;
}
