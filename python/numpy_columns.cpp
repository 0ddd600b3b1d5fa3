#include "python/numpy_columns.h"

#include <pybind11/numpy.h>

#include <limits>
#include <new>
#include <utility>

#include "records/utf8.h"

namespace py = pybind11;

namespace {

py::dtype DtypeOf(ElementClass element) {
  switch (element) {
    case ElementClass::Single:
      return py::dtype::of<float>();
    case ElementClass::Int64:
      return py::dtype::of<std::int64_t>();
    case ElementClass::Int16:
      return py::dtype::of<std::int16_t>();
    case ElementClass::UInt8:
      return py::dtype::of<std::uint8_t>();
    default:
      return py::dtype::of<double>();
  }
}

}  // namespace

NumericBuffer NumericBuffer::Make(ElementClass element, std::vector<std::size_t> shape) {
  std::size_t count = 1;
  for (std::size_t d : shape) {
    if (d != 0 && count > std::numeric_limits<std::size_t>::max() / ElementSize(element) / d)
      throw std::bad_alloc();
    count *= d;
  }
  NumericBuffer buffer;
  // Uninitialised: the filler writes every value before the array is made.
  buffer.data.reset(new unsigned char[count == 0 ? 1 : count * ElementSize(element)]);
  buffer.values = buffer.data.get();
  buffer.element = element;
  buffer.shape = std::move(shape);
  return buffer;
}

NumericBuffer MakeNumpyBuffer(ElementClass element, std::vector<std::size_t> shape) {
  const py::gil_scoped_acquire gil;
  py::array made(DtypeOf(element), std::vector<py::ssize_t>(shape.begin(), shape.end()));
  NumericBuffer buffer;
  buffer.values = made.mutable_data();
  buffer.element = element;
  buffer.shape = std::move(shape);
  // Released wherever the read ends, with the GIL or without it.
  buffer.array.reset(made.release().ptr(), [](void* array) {
    const py::gil_scoped_acquire held;
    Py_DECREF(static_cast<PyObject*>(array));
  });
  return buffer;
}

py::object NumericBuffer::ToArray() {
  if (array) {
    py::object made = py::reinterpret_borrow<py::object>(static_cast<PyObject*>(array.get()));
    array.reset();
    return made;
  }
  std::vector<py::ssize_t> sizes(shape.begin(), shape.end());
  std::vector<py::ssize_t> strides(shape.size());
  py::ssize_t stride = static_cast<py::ssize_t>(ElementSize(element));
  for (std::size_t k = shape.size(); k-- > 0;) {
    strides[k] = stride;
    stride *= static_cast<py::ssize_t>(shape[k]);
  }
  py::capsule owner(data.get(), [](void* p) { delete[] static_cast<unsigned char*>(p); });
  void* values = data.release();
  return py::array(DtypeOf(element), sizes, strides, values, owner);
}

NumpyColumns::NumpyColumns(std::vector<ColumnLayout> fields_, std::size_t rows_,
                           ColumnBufferMaker make_)
    : fields(std::move(fields_)), rows(rows_), make(make_), columns(fields.size()) {
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const ColumnLayout& layout = fields[k];
    Column& column = columns[k];
    switch (layout.kind) {
      case ColumnKind::Scalars:
        column.values = make(layout.element, {rows});
        break;
      case ColumnKind::Stack:
        column.values = layout.image ? make(layout.element, {rows, layout.height, layout.width})
                                     : make(layout.element, {rows, layout.width});
        break;
      case ColumnKind::Cells:
        column.cells.resize(rows);
        break;
      case ColumnKind::Texts:
        column.texts.resize(rows);
        break;
      case ColumnKind::Nested:
        column.nested = std::make_unique<NumpyColumns>(layout.fields, rows, make);
        break;
      case ColumnKind::Lists:
        column.lists.resize(rows);
        break;
      case ColumnKind::RangeLists:
        column.matrices.resize(rows);
        break;
    }
  }
}

NumpyColumns::~NumpyColumns() = default;

NumericBlock NumpyColumns::Block(std::size_t field) {
  const ColumnLayout& layout = fields[field];
  NumericBlock block{columns[field].values.values, 1, 0, 0};
  if (layout.kind == ColumnKind::Stack) {
    block.column = 1;
    if (layout.image) {
      block.record = static_cast<std::ptrdiff_t>(layout.height * layout.width);
      block.row = static_cast<std::ptrdiff_t>(layout.width);
    } else {
      block.record = static_cast<std::ptrdiff_t>(layout.width);
    }
  }
  return block;
}

NumericBlock NumpyColumns::Cell(std::size_t field, std::size_t row, std::size_t height,
                                std::size_t width) {
  const ColumnLayout& layout = fields[field];
  NumericBuffer& cell = columns[field].cells[row];
  cell = layout.image ? NumericBuffer::Make(layout.element, {height, width})
                      : NumericBuffer::Make(layout.element, {width});
  return NumericBlock{cell.values, 0, static_cast<std::ptrdiff_t>(width), 1};
}

void NumpyColumns::Text(std::size_t field, std::size_t row, const std::string& text) {
  columns[field].texts[row] = text;
}

ColumnsTarget& NumpyColumns::Nested(std::size_t field) { return *columns[field].nested; }

bool NumpyColumns::List(std::size_t field, std::size_t row, const ColumnsLayout& items,
                        const FillItems& fill) {
  auto list = std::make_unique<NumpyColumns>(items.fields, items.rows);
  const bool filled = fill(*list);
  columns[field].lists[row] = std::move(list);
  return filled;
}

void NumpyColumns::Matrices(std::size_t field, std::size_t row, std::size_t count) {
  columns[field].matrices[row].resize(count);
}

NumericBlock NumpyColumns::Matrix(std::size_t field, std::size_t row, std::size_t index,
                                  std::size_t height, std::size_t width) {
  NumericBuffer& matrix = columns[field].matrices[row][index];
  matrix = NumericBuffer::Make(ElementClass::Double, {height, width});
  return NumericBlock{matrix.values, 0, static_cast<std::ptrdiff_t>(width), 1};
}

py::object NumpyColumns::ToPython(bool exactTexts, bool single) {
  std::vector<py::object> values(fields.size());
  for (std::size_t k = 0; k < fields.size(); ++k) {
    Column& column = columns[k];
    switch (fields[k].kind) {
      case ColumnKind::Scalars:
      case ColumnKind::Stack:
        values[k] = column.values.ToArray();
        break;
      case ColumnKind::Nested:
        values[k] = column.nested->ToPython(exactTexts);
        break;
      default: {
        py::list list(rows);
        for (std::size_t r = 0; r < rows; ++r) {
          py::object item;
          if (fields[k].kind == ColumnKind::Cells) {
            item = column.cells[r].ToArray();
          } else if (fields[k].kind == ColumnKind::Texts) {
            item = TextToPython(column.texts[r], exactTexts);
          } else if (fields[k].kind == ColumnKind::Lists) {
            item = column.lists[r]->ToPython(exactTexts, true);
            column.lists[r].reset();
          } else {
            py::list matrices(column.matrices[r].size());
            for (std::size_t m = 0; m < column.matrices[r].size(); ++m)
              matrices[m] = column.matrices[r][m].ToArray();
            item = std::move(matrices);
          }
          list[r] = std::move(item);
        }
        values[k] = std::move(list);
        break;
      }
    }
  }
  if (single && fields.size() == 1) return values[0];
  py::dict result;
  for (std::size_t k = 0; k < fields.size(); ++k) result[fields[k].name] = values[k];
  return std::move(result);
}

py::object TextToPython(const std::string& text, bool exact) {
  std::string utf8;
  utf8.reserve(text.size());
  for (std::size_t k = 0; k < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[k]);
    const std::size_t length = byte < 0x80 ? 1 : Utf8Length(text, k);
    if (length > 0) {
      utf8.append(text, k, length);
      k += length;
    } else {
      if (exact) return py::bytes(text);
      utf8.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
      ++k;
    }
  }
  return py::str(utf8);
}
