// The field cache copies between the object's arrays and the host's
// field-access records, in units of the element type's width, and touches
// nothing outside the run it was given.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "wrapper/FgQorWrapper.h"

namespace {

using Bytes = std::array<unsigned char, 48>;

Bytes filled(unsigned char first) {
    Bytes b{};
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<unsigned char>(first + i);
    return b;
}

// A run of two elements from index 1: exactly bytes [width, 3 × width) of the
// cache change, taken from the start of the caller's values; an element
// type without a width copies nothing, in either direction.
TEST(FieldCache, RunsAreCopiedInTheWidthOfTheirType) {
    struct Case {
        int32_t vtype;
        size_t width;
    };
    for (const Case& c :
         {Case{FG_PARAM_TYPE_INT32_T, 4}, Case{FG_PARAM_TYPE_UINT32_T, 4}, Case{FG_PARAM_TYPE_INT64_T, 8},
          Case{FG_PARAM_TYPE_UINT64_T, 8}, Case{FG_PARAM_TYPE_DOUBLE, 8}, Case{FG_PARAM_TYPE_CHAR_PTR, 0},
          Case{FG_PARAM_TYPE_STRUCT_FIELDPARAMINT, 0}, Case{0, 0}}) {
        SCOPED_TRACE("element type " + std::to_string(c.vtype));
        const Bytes cacheBefore = filled(0), valuesBefore = filled(100);

        Bytes cache = cacheBefore, values = valuesBefore;
        FieldParameterAccess set{c.vtype, 1, 2, {}};
        set.p = values.data();
        FgQorWrapper::setFieldCache(cache.data(), &set);
        for (size_t i = 0; i < cache.size(); ++i) {
            const bool inRun = i >= c.width && i < 3 * c.width;
            EXPECT_EQ(cache[i], inRun ? valuesBefore[i - c.width] : cacheBefore[i]) << "cache byte " << i;
        }
        EXPECT_EQ(values, valuesBefore) << "a set leaves the caller's values alone";

        cache = cacheBefore;
        values = valuesBefore;
        FieldParameterAccess get{c.vtype, 1, 2, {}};
        get.p = values.data();
        FgQorWrapper::getFieldCache(cache.data(), &get);
        for (size_t i = 0; i < values.size(); ++i) {
            const bool inRun = i < 2 * c.width;
            EXPECT_EQ(values[i], inRun ? cacheBefore[i + c.width] : valuesBefore[i]) << "value byte " << i;
        }
        EXPECT_EQ(cache, cacheBefore) << "a get leaves the cache alone";
    }
}

TEST(FieldCache, EmptyRunsAndNullRecordsChangeNothing) {
    const Bytes before = filled(0), valuesBefore = filled(100);
    Bytes cache = before, values = valuesBefore;
    FieldParameterAccess empty{FG_PARAM_TYPE_UINT32_T, 3, 0, {}};
    empty.p = values.data();
    FgQorWrapper::setFieldCache(cache.data(), &empty);
    FgQorWrapper::getFieldCache(cache.data(), &empty);
    FgQorWrapper::setFieldCache(cache.data(), static_cast<const FieldParameterAccess*>(nullptr));
    FgQorWrapper::getFieldCache(cache.data(), static_cast<FieldParameterAccess*>(nullptr));
    EXPECT_EQ(cache, before);
    EXPECT_EQ(values, valuesBefore);

    int32_t words[3] = {1, 2, 3};
    double numbers[2] = {0.5, 1.5};
    FgQorWrapper::setFieldCache(words, static_cast<const FieldParameterInt_s*>(nullptr));
    FgQorWrapper::getFieldCache(words, static_cast<FieldParameterInt_s*>(nullptr));
    FgQorWrapper::setFieldCache(numbers, static_cast<const FieldParameterDouble_s*>(nullptr));
    FgQorWrapper::getFieldCache(numbers, static_cast<FieldParameterDouble_s*>(nullptr));
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[1], 2);
    EXPECT_EQ(words[2], 3);
    EXPECT_EQ(numbers[0], 0.5);
    EXPECT_EQ(numbers[1], 1.5);
}

// One element goes to and comes from the slot its index names, nowhere else.
template <class T, class Field>
void singleElementRoundTrip(const std::array<T, 3>& start, T value) {
    std::array<T, 3> array = start;
    const Field in{value, 2};
    FgQorWrapper::setFieldCache(array.data(), &in);
    EXPECT_EQ(array[0], start[0]);
    EXPECT_EQ(array[1], start[1]);
    EXPECT_EQ(array[2], value);
    Field out{T{}, 1};
    FgQorWrapper::getFieldCache(array.data(), &out);
    EXPECT_EQ(out.value, start[1]);
    EXPECT_EQ(out.index, 1u);
}

TEST(FieldCache, SingleElements) {
    singleElementRoundTrip<int32_t, FieldParameterInt_s>({1, 2, 3}, 42);
    singleElementRoundTrip<double, FieldParameterDouble_s>({0.5, 1.5, 2.5}, -7.25);
}

}  // namespace
