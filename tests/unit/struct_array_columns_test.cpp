// The struct array gathered column by column: the same elements as setting
// each element's fields one by one, whatever kinds of values a field holds,
// and nothing left behind when the host runs out of memory.
#include "mex/struct_array_columns.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "host.h"
#include "support/mex_call.h"

namespace {

const char* kNames[] = {"Time", "e", "Mixed", "Unset"};

// Element i: Time i (a scalar), e a row [i i], Mixed a scalar in element 0
// and a text after it, Unset never set.
void FillElement(FieldSink& sink, std::size_t i) {
  const double values[] = {double(i), double(i)};
  sink.SetScalar(0, double(i));
  sink.Set(1, MakeDoubleRow(values, 2));
  if (i == 0)
    sink.SetScalar(2, 7.5);
  else
    sink.Set(2, MakeText("text"));
}

mxArray* ElementByElement(std::size_t count) {
  const FieldNameTable fields = MakeFieldNameTable(kNames);
  mxArray* array = mxCreateStructMatrix(1, count, fields.count, fields.names);
  for (std::size_t i = 0; i < count; ++i) {
    StructElementSink sink(array, i);
    FillElement(sink, i);
  }
  return array;
}

mxArray* ByColumns(std::size_t count) {
  StructArrayColumns columns(MakeFieldNameTable(kNames), count);
  for (std::size_t i = 0; i < count; ++i) {
    columns.SelectElement(i);
    FillElement(columns, i);
  }
  return columns.Finish();
}

TEST(StructArrayColumns, GivesTheElementsThatSettingEachElementGives) {
  for (std::size_t count : {0u, 1u, 2u, 5u}) {
    const std::size_t before = host::LiveArrays();
    {
      ArrayPtr expected(ElementByElement(count));
      ArrayPtr columns(ByColumns(count));
      ASSERT_NE(columns.get(), nullptr);
      EXPECT_EQ(host::Rows(columns.get()), 1u) << count;
      EXPECT_EQ(host::Columns(columns.get()), count);
      EXPECT_EQ(host::FieldNames(columns.get()),
                (std::vector<std::string>{"Time", "e", "Mixed", "Unset"}));
      EXPECT_TRUE(host::Equal(columns.get(), expected.get())) << count;
    }
    EXPECT_EQ(host::LiveArrays(), before);
  }
}

TEST(StructArrayColumns, HostOutOfMemoryAtAnyCreationLeavesNothing) {
  // Each array creation of the build fails in turn, by a null and by a throw,
  // until the build makes fewer creations than the one that would fail.
  for (bool throwing : {false, true}) {
    for (long n = 0;; ++n) {
      ASSERT_LT(n, 1000) << "the build never ends";
      const std::size_t before = host::LiveArrays();
      host::FailArrayCreation(n, throwing);
      mxArray* result = nullptr;
      try {
        result = ByColumns(3);
      } catch (const std::bad_alloc&) {
        EXPECT_TRUE(throwing);
      }
      const bool failed = !host::ArrayCreationFailurePending();
      host::FailArrayCreation(-1);
      if (!failed) {
        ArrayPtr expected(ElementByElement(3));
        EXPECT_TRUE(host::Equal(result, expected.get()));
      }
      mxDestroyArray(result);
      EXPECT_EQ(host::LiveArrays(), before) << n << (throwing ? " throwing" : "");
      if (!failed) break;
    }
  }
}

}  // namespace
