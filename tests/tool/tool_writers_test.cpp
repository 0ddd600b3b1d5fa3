// The tool's JSON and CSV text: escaping, separators, numbers that read back
// as the same double, and a failed write that is kept, not lost.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "tool/json_writer.h"
#include "tool/output.h"
#include "tool/record_csv.h"

namespace {

// What the writers put into a scratch file.
class Written : public testing::Test {
 protected:
  void SetUp() override { file = std::tmpfile(); }
  void TearDown() override { std::fclose(file); }
  std::string Text(Output& out) {
    EXPECT_TRUE(out.Flush());
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    return text;
  }
  std::FILE* file = nullptr;
};

TEST_F(Written, JsonNestsWithCommasInTheRightPlaces) {
  Output out(file);
  JsonWriter json(out);
  json.BeginObject();
  json.Key("a");
  json.Integer(-3);
  json.Key("b");
  json.BeginArray();
  json.BeginObject();
  json.Key("e");
  json.BeginArray();
  json.EndArray();
  json.EndObject();
  json.BeginObject();
  json.EndObject();
  json.EndArray();
  json.Key("c");
  json.Bool(true);
  json.EndObject();
  json.EndLine();
  EXPECT_EQ(Text(out), "{\"a\":-3,\"b\":[{\"e\":[]},{}],\"c\":true}\n");
}

TEST_F(Written, JsonTextsAndNumbers) {
  Output out(file);
  JsonWriter json(out);
  json.BeginArray();
  json.String(std::string("q\"b\\n\n\x01\xe9", 8));
  json.Number(0.1);
  json.Number(static_cast<double>(0.1f));
  json.Number(1e300);
  json.Number(-0.0);
  json.Number(std::nan(""));
  json.Number(std::numeric_limits<double>::infinity());
  json.Number(-std::numeric_limits<double>::infinity());
  json.EndArray();
  EXPECT_EQ(Text(out),
            "[\"q\\\"b\\\\n\\u000a\\u0001\\u00e9\",0.1,0.10000000149011612,1e+300,-0,NaN,"
            "Infinity,-Infinity]");
}

// Valid UTF-8 as it is; control characters, DEL and every byte outside a
// valid sequence (overlong forms, surrogates, beyond U+10FFFF, cut short)
// as \u00XX.
TEST_F(Written, JsonKeepsValidUtf8AndEscapesTheRest) {
  const struct {
    const char* bytes;
    const char* json;
  } cases[] = {
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"\xe2\x88\x91\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf",
       "\"\xe2\x88\x91\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf\""},
      {"\xc2\x80\xed\x9f\xbf", "\"\xc2\x80\xed\x9f\xbf\""},
      {"\x1f\x7f", "\"\\u001f\\u007f\""},
      {"\xc0\x80", "\"\\u00c0\\u0080\""},                        // overlong
      {"\xe0\x9f\xbf", "\"\\u00e0\\u009f\\u00bf\""},             // overlong
      {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},             // a surrogate
      {"\xf4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},  // beyond U+10FFFF
      {"a\xe2\x88", "\"a\\u00e2\\u0088\""},                      // cut short
      {"\xe9t\xc3\xa9", "\"\\u00e9t\xc3\xa9\""},
  };
  for (const auto& c : cases) {
    Output out(file);
    JsonWriter json(out);
    json.String(c.bytes);
    EXPECT_EQ(Text(out), c.json) << c.bytes;
    std::fclose(file);
    file = std::tmpfile();
    ASSERT_NE(file, nullptr);
  }
}

TEST_F(Written, CsvHeaderOnceAndQuotedTexts) {
  Output out(file);
  CsvWriter csv(out);
  for (const char* text : {"plain", "a,b", "say \"hi\"", "two\nlines"}) {
    csv.BeginRow(12);
    csv.Text("Information", text);
    csv.Number("Value", 2.5);
    csv.EndRow();
  }
  EXPECT_EQ(Text(out),
            "Offset,Information,Value\n12,plain,2.5\n12,\"a,b\",2.5\n12,\"say \"\"hi\"\"\",2.5\n"
            "12,\"two\nlines\",2.5\n");
}

TEST(Output, AFailedWriteIsKept) {
  // A stream opened for reading only refuses every write.
  std::FILE* input = std::fopen(".", "r");
  if (input == nullptr) GTEST_SKIP() << "no read-only stream here";
  {
    Output out(input);
    out.Put(std::string(1 << 17, 'x').c_str());
    EXPECT_TRUE(out.Failed());
    EXPECT_NE(out.Error(), 0);
    out.Put('y');
    EXPECT_FALSE(out.Flush());
  }
  std::fclose(input);
}

}  // namespace
