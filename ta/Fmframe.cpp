#include "ta/Fmframe.h"

#include <climits>

namespace {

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
    for (fmArray* output : outputs) {
        if (!output->data) {
            const int32_t status = fmAllocArray(output, capacity);
            if (status != fmOK)
                return status;
        } else {
            std::fill(output->data, output->data + std::max(output->max, 0), 0.0);
        }
        output->size = std::max(std::min(count, output->max), 0);
        count = output->size;
    }
    return count > 0 ? count : fmErrInvalidParm;
}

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

TempArrays::TempArrays(int count, Ix length) : arrays_(size_t(count), fmArray{})
{
    for (fmArray& array : arrays_) {
        if (fmAllocArray(&array, int32_t(std::clamp<Ix>(length, 0, fmMaxElements))) != fmOK) {
            status_ = fmErrMalloc;
            return;
        }
    }
}

TempArrays::~TempArrays()
{
    for (fmArray& array : arrays_)
        fmFreeArray(&array);
}

namespace {

size_t RingSize(Ix window)
{
    size_t size = 2;
    while (size < size_t(std::clamp<Ix>(window, 1, fmMaxElements)) + 1)
        size *= 2;
    return size;
}

} // namespace

SlidingExtreme::SlidingExtreme(Ix window, bool highest)
    : index_(RingSize(window)), value_(index_.size()), mask_(index_.size() - 1), highest_(highest)
{
}

void SlidingExtreme::Add(Ix index, double value)
{
    while (count_ > 0 && Beats(value, value_[(head_ + count_ - 1) & mask_]))
        --count_;
    const size_t slot = (head_ + count_) & mask_;
    index_[slot] = index;
    value_[slot] = value;
    ++count_;
}

double SlidingExtreme::Get(Ix oldest)
{
    while (count_ > 1 && index_[head_] < oldest) {
        head_ = (head_ + 1) & mask_;
        --count_;
    }
    return count_ > 0 ? value_[head_] : 0.0;
}

} // namespace qm::fm
