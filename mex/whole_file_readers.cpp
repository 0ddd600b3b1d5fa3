#include "mex/whole_file_readers.h"

#include "mex/guarded.h"

OwnedArray ReadStructArray(const FileRequest& request, RecordSource& source) {
  return request.operation->readStructArray(source, request.allFields);
}

OwnedArray ReadIndex(const FileRequest& request, RecordSource& source) {
  return request.operation->readIndex(source);
}

OwnedArray ReadColumns(const FileRequest& request, RecordSource& source) {
  const std::size_t rows = request.operation->countRecords(source);
  source.ReadAgain(false, static_cast<double>(rows));
  std::size_t read = 0;
  OwnedArray columns =
      request.operation->readColumns(source, rows, request.native, request.allFields, read);
  if (read != rows)
    throw ModuleError("the file changed while it was read, or cannot be read twice (a pipe)");
  return columns;
}
