// Where the writer takes one record's values from, in no host's terms: each
// host gives its input forms (MATLAB's struct arrays and columns, Python's
// dicts and NumPy columns) as RecordFields, and records/records_from_fields.h
// makes the records from them. Each getter checks the value's class and
// shape; when it does not fit, it says so in the problem, naming the field,
// and returns false for the caller to pass on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What is wrong with the records to write: an identifier's mnemonic and the
// text after "record N: ".
struct WriteProblem {
  std::string mnemonic;
  std::string text;
  bool IsSet() const { return !mnemonic.empty(); }
};

// A scalar field's value: as a double, and exactly for the integer and
// logical classes, whose values may lie beyond what a double or an int64
// holds (a uint64 above the largest int64).
struct ScalarNumber {
  double value = 0.0;
  bool isInteger = false;           // of an integer or logical class: whole is exact
  std::int64_t whole = 0;           // meaningful when isInteger and not beyondInt64
  bool beyondInt64 = false;         // a uint64 above the largest int64
  std::uint64_t unsignedWhole = 0;  // its value then
};

// Numbers of a matrix, row by row.
struct NumberMatrix {
  std::size_t rows = 0;
  std::size_t columns = 0;
  std::vector<double> values;
};

class RecordFields {
 public:
  RecordFields(WriteProblem& problem_, std::string prefix_)
      : problem(problem_), prefix(std::move(prefix_)) {}
  virtual ~RecordFields() = default;

  // To the next record: the next element, or the next row.
  virtual void MoveTo(std::size_t index) = 0;
  virtual bool Has(const char* name) = 0;
  // A real number: a full scalar of any numeric or logical class.
  bool Scalar(const char* name, double& value);
  // A whole number within low..high (a count, a flag, a time), checked in
  // the value's own class before it is converted.
  bool Whole(const char* name, std::int64_t low, std::int64_t high, std::int64_t& value);
  // A character row (or an empty array).
  virtual bool Text(const char* name, std::string& text) = 0;
  // A row or column of numbers.
  virtual bool Numbers(const char* name, std::vector<double>& values) = 0;
  // A 2-D matrix (an image: H x W).
  virtual bool Matrix(const char* name, NumberMatrix& matrix) = 0;
  // A nested struct's fields.
  virtual std::unique_ptr<RecordFields> Nested(const char* name) = 0;
  // A list of records (a line's datasets, an object's lines).
  virtual bool ListSize(const char* name, std::size_t& count) = 0;
  virtual std::unique_ptr<RecordFields> ListElement(const char* name, std::size_t index) = 0;
  // A cell of matrices (an object's range lists).
  virtual bool MatrixList(const char* name, std::vector<NumberMatrix>& matrices) = 0;

  // Storage for the values of one field at a time, kept from record to
  // record so that converting an image or a row allocates nothing anew.
  NumberMatrix& ScratchMatrix() { return scratchMatrix; }
  std::vector<double>& ScratchValues() { return scratchValues; }

  // Sets the problem for field name; always false.
  bool Fail(const char* mnemonic, const char* name, const std::string& what);

 protected:
  // The value of a scalar field: false with the problem set when it is no
  // real numeric scalar.
  virtual bool ScalarValue(const char* name, ScalarNumber& number) = 0;

  WriteProblem& problem;
  std::string prefix;  // "SignalBoundaries." for a nested struct's fields

 private:
  NumberMatrix scratchMatrix;
  std::vector<double> scratchValues;
};

// A number in a problem's text: the shortest text that reads back as it,
// NaN, Inf or -Inf.
std::string NumberText(double value);
