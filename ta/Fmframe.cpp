/*
 * Validates the arguments of an indicator call, prepares its outputs and lends it scratch memory.
 * CheckArgs first refuses bad input without touching an output, then allocates or clears the
 * outputs and returns the length to compute. TempArrays borrows blocks from a pool owned by the
 * current thread and its destructor gives them back; TempRings builds rings with a power-of-two
 * size on top of it. A caller has to look at Status() before using either.
 */
#include "ta/Fmframe.h"

#include <bit>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// Called only for outputs that have storage, so a bar series without any cannot match by both
// pointers being null.
bool SharesStorage(const fmArray* output, const fmBars* bars)
{
    const fmArray* priced[] = {&bars->open,  &bars->high,   &bars->low,
                               &bars->close, &bars->volume, &bars->openInterest};
    for (const fmArray* series : priced) {
        if (series->data == output->data)
            return true;
    }
    return false;
}

} // namespace

int32_t fmCheckArgs(std::initializer_list<const fmBars*> bars, std::initializer_list<const fmArray*> inputs,
                    std::initializer_list<fmArray*> outputs)
{
    // No index reaches INT64_MAX, so no value counts as written by the caller and existing outputs
    // are cleared whole.
    return qm::fm::CheckArgs(bars, inputs, outputs, INT64_MAX);
}

namespace qm::fm {

// Each output can lower the common length for those after it. With 80 input values, writtenFrom 5
// and outputs holding 100 and 60, the first is cleared in 0..4 and 80..99 and gets size 80; the
// second brings the length to 60, so the first is cleared again in 60..79. Its size stays 80,
// while 60 is returned.
int32_t CheckArgs(std::initializer_list<const fmBars*> bars, std::initializer_list<const fmArray*> inputs,
                  std::initializer_list<fmArray*> outputs, Ix writtenFrom)
{
    if (bars.size() == 0 && inputs.size() == 0)
        return fmErrInvalidParm;
    int32_t count = INT32_MAX;
    int32_t capacity = INT32_MAX;
    for (const fmBars* set : bars) {
        if (!set || !set->date.data)
            return fmErrInvalidParm;
        count = std::min(count, set->size);
        capacity = std::min(capacity, set->max);
    }
    for (const fmArray* input : inputs) {
        if (!input || !input->data)
            return fmErrInvalidParm;
        count = std::min(count, input->size);
        capacity = std::min(capacity, input->max);
    }
    if (count <= 0)
        return fmErrInvalidParm;
    for (const fmArray* output : outputs) {
        if (!output)
            return fmErrInvalidParm;
        if (!output->data)
            continue;
        for (const fmBars* set : bars) {
            if (SharesStorage(output, set))
                return fmErrInvalidParm;
        }
        for (const fmArray* input : inputs) {
            if (input->data == output->data)
                return fmErrInvalidParm;
        }
    }
    // Existing outputs are cleared whole, but for the values from
    // `writtenFrom` to the common length, which the caller writes itself.
    size_t done = 0;
    // Counts `done` down as it visits the outputs already prepared, so it can run only once per
    // call.
    const auto clearAbove = [&](Ix from) {
        for (fmArray* output : outputs) {
            if (done-- == 0)
                break;
            if (from < output->size)
                std::fill(output->data + std::max<Ix>(from, 0), output->data + output->size, 0.0);
        }
    };
    for (fmArray* output : outputs) {
        if (!output->data) {
            const int32_t status = fmAllocArray(output, capacity);
            if (status != fmOK) {
                // The caller will not compute anything after this error, so the values left
                // uncleared for it are zeroed now.
                clearAbove(std::min<Ix>(writtenFrom, count));
                return status;
            }
        } else {
            const Ix keepFrom = std::clamp<Ix>(writtenFrom, 0, std::max(output->max, 0));
            std::fill(output->data, output->data + keepFrom, 0.0);
            const Ix keepTo = std::clamp<Ix>(count, keepFrom, std::max(output->max, 0));
            std::fill(output->data + keepTo, output->data + std::max(output->max, 0), 0.0);
        }
        output->size = std::max(std::min(count, output->max), 0);
        count = output->size;
        ++done;
    }
    // The common length came down with later outputs: what lies above it is
    // not written either.
    clearAbove(count);
    return count > 0 ? count : fmErrInvalidParm;
}

} // namespace qm::fm

int32_t fmFirstValidOf(int32_t start, std::initializer_list<const fmArray*> arrays)
{
    for (const fmArray* array : arrays) {
        if (array)
            start = std::max(start, array->firstValid);
    }
    return start;
}

int32_t fmAllocTempArrays(int32_t length, std::initializer_list<fmArray*> arrays)
{
    size_t made = 0;
    for (fmArray* array : arrays) {
        if (fmAllocArray(array, length) != fmOK) {
            // `made` stops the loop before the array that failed: if the third fails, the first
            // two are freed.
            for (fmArray* done : arrays) {
                if (made-- == 0)
                    break;
                fmFreeArray(done);
            }
            return fmErrMalloc;
        }
        ++made;
    }
    return fmOK;
}

namespace qm::fm {
namespace {

// The storage of the scratch arrays of one thread: blocks handed back by
// finished calls, reused best fit by the next ones. It keeps the few largest
// blocks a call has needed at once (the deepest indicator takes four, its
// inner calls a few more), so a thread that once computed over a very long
// series keeps at most that much.
class ScratchPool {
  public:
    // Room for one block beyond the limit keeps push_back in Give from allocating, and so from
    // throwing inside the destructor of TempArrays.
    ScratchPool() { free_.reserve(kKept + 1); }
    ~ScratchPool()
    {
        for (const Block& block : free_)
            std::free(block.values);
    }
    ScratchPool(const ScratchPool&) = delete;
    ScratchPool& operator=(const ScratchPool&) = delete;

    // At least `count` values (null when the system has none), and the
    // number it holds in `capacity`.
    double* Take(size_t count, size_t* capacity)
    {
        // With free blocks of 100, 400 and 1000 values, a request for 300 gets the one of 400, and
        // its full capacity is reported so that it is filed correctly when given back.
        auto best = free_.end();
        for (auto it = free_.begin(); it != free_.end(); ++it) {
            if (it->capacity >= count && (best == free_.end() || it->capacity < best->capacity))
                best = it;
        }
        if (best != free_.end()) {
            const Block block = *best;
            free_.erase(best);
            *capacity = block.capacity;
            return block.values;
        }
        *capacity = count;
        // At least one value is requested, because malloc(0) may return null, which the caller
        // would take for exhausted memory.
        return static_cast<double*>(std::malloc(std::max<size_t>(count, 1) * sizeof(double)));
    }
    void Give(double* values, size_t capacity)
    {
        free_.push_back({values, capacity});
        if (free_.size() <= kKept)
            return;
        auto smallest = std::min_element(free_.begin(), free_.end(), [](const Block& a, const Block& b) {
            return a.capacity < b.capacity;
        });
        std::free(smallest->values);
        free_.erase(smallest);
    }

  private:
    static constexpr size_t kKept = 12;
    struct Block {
        double* values;
        size_t capacity;
    };
    std::vector<Block> free_;
};

ScratchPool& ThreadScratch()
{
    // One pool per thread needs no lock; its blocks are freed when the thread ends.
    thread_local ScratchPool pool;
    return pool;
}

} // namespace

// On a failed allocation the remaining arrays keep null data, which the destructor skips. A count
// above kMaxArrays still takes four arrays but reports an error.
TempArrays::TempArrays(int count, Ix length, bool zeroed) : count_(std::clamp(count, 0, kMaxArrays))
{
    const int32_t n = int32_t(std::clamp<Ix>(length, 0, fmMaxElements));
    for (int k = 0; k < count_; ++k) {
        fmArray& array = arrays_[size_t(k)];
        array.data = ThreadScratch().Take(size_t(n), &capacities_[size_t(k)]);
        if (!array.data) {
            status_ = fmErrMalloc;
            return;
        }
        if (zeroed)
            std::fill(array.data, array.data + n, 0.0);
        array.size = array.max = n;
        array.firstValid = 0;
    }
    if (count > kMaxArrays)
        status_ = fmErrInvalidParm;
}

TempArrays::~TempArrays()
{
    for (int k = 0; k < count_; ++k) {
        // Capacities are paired with arrays by index, so a caller must not swap the data pointers.
        if (arrays_[size_t(k)].data)
            ThreadScratch().Give(arrays_[size_t(k)].data, capacities_[size_t(k)]);
    }
}

Ix TempRings::Size(Ix window, Ix length)
{
    // The one added before rounding keeps the value that is just leaving the window: window 14
    // gives 15, rounded up to 16, and window 16 gives 17, rounded up to 32.
    return Ix(std::bit_ceil(uint64_t(std::clamp<Ix>(std::min(window, length), 0, fmMaxElements)) + 1));
}

TempRings::TempRings(int count, Ix window, Ix length)
    : mask_(Size(window, length) - 1), status_(mask_ + 1 > fmMaxElements ? fmErrMalloc : fmOK),
      arrays_(status_ == fmOK ? count : 0, mask_ + 1, false)
{
}

} // namespace qm::fm
