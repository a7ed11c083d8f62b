// The field cache copies between the object's arrays and the host's
// field-access records, in units of the element type's width.
#include <gtest/gtest.h>

#include <cstdint>

#include "wrapper/FgQorWrapper.h"

TEST(FieldCache, RunsAreCopiedInTheWidthOfTheirType) {
    uint64_t array[6] = {10, 11, 12, 13, 14, 15};
    uint64_t out[2] = {};
    FieldParameterAccess get{FG_PARAM_TYPE_UINT64_T, 2, 2, {}};
    get.p_uint64_t = out;
    FgQorWrapper::getFieldCache(array, &get);
    EXPECT_EQ(out[0], 12u);
    EXPECT_EQ(out[1], 13u);

    int32_t words[4] = {0, 0, 0, 0};
    int32_t in[2] = {7, 8};
    FieldParameterAccess set{FG_PARAM_TYPE_INT32_T, 1, 2, {}};
    set.p_int32_t = in;
    FgQorWrapper::setFieldCache(words, &set);
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(words[1], 7);
    EXPECT_EQ(words[2], 8);
    EXPECT_EQ(words[3], 0);

    set.vtype = FG_PARAM_TYPE_CHAR_PTR;  // not an element type: nothing is copied
    in[0] = 99;
    FgQorWrapper::setFieldCache(words, &set);
    EXPECT_EQ(words[1], 7);
}

TEST(FieldCache, SingleElements) {
    int32_t words[3] = {1, 2, 3};
    FieldParameterInt_s element{42, 2};
    FgQorWrapper::setFieldCache(words, &element);
    EXPECT_EQ(words[2], 42);
    element = {0, 0};
    FgQorWrapper::getFieldCache(words, &element);
    EXPECT_EQ(element.value, 1);
    FgQorWrapper::setFieldCache(words, static_cast<const FieldParameterInt_s*>(nullptr));
}
