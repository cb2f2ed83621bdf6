// Compiles and runs arbitrary script sources under small budgets, with
// functions of every result kind, one that re-enters the engine and one that
// halts it. Whatever the source, the engine must answer with an error or a
// result: no crash, no hang, no memory beyond its limits, no exception out.
#include "base/basic/Basic.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using qm::basic::CallContext;
    using qm::basic::ResultKind;
    qm::basic::Limits limits;
    limits.statements = 20'000;
    limits.wallMs = 1000;
    limits.callDepth = 200;
    limits.stringBytes = 64 << 10;
    limits.arrayElements = 10'000;
    limits.nesting = 128;
    limits.allocatedBytes = 16 << 20;
    qm::basic::Engine engine(limits);
    engine.DefineFunction("Out", 1, ResultKind::None, [](CallContext& c) { (void)c.ArgText(0); });
    engine.DefineFunction("GetProductPrice", 2, ResultKind::Float, [](CallContext& c) {
        c.SetFloat(static_cast<double>(c.ArgText(0).size()) + c.ArgChar(1));
    });
    engine.DefineFunction("PlaceOrder", 6, ResultKind::Integer, [](CallContext& c) {
        c.SetInt(c.ArgInt(3) + (c.ArgBool(5) ? 1 : 0) + static_cast<int>(c.ArgFloat(2)));
    });
    engine.DefineFunction("GetLabelByNo", 2, ResultKind::String,
                          [](CallContext& c) { c.SetText(c.ArgText(0)); });
    engine.DefineFunction("Nothing", 0, ResultKind::Integer, [](CallContext&) {});
    engine.DefineFunction("RunUninit", 0, ResultKind::None,
                          [&engine](CallContext&) { engine.ExecuteSub("Uninit"); });
    engine.DefineFunction("StopRunning", 0, ResultKind::None, [&engine](CallContext&) {
        engine.RequestHalt();
        engine.ExecuteSub("Uninit");
    });

    engine.SetSource(std::string(reinterpret_cast<const char*>(data), size));
    if (!engine.Compile())
        return 0;
    engine.ExecuteMain();
    for (const char* sub : {"Init", "Main", "Main", "Uninit"})
        if (engine.HasSub(sub))
            engine.ExecuteSub(sub);
    return 0;
}
