#include "mex/whole_file_readers.h"

OwnedArray ReadStructArray(const FileRequest& request, RecordSource& source) {
  return request.operation->readStructArray(source, request.allFields);
}

OwnedArray ReadIndex(const FileRequest& request, RecordSource& source) {
  return request.operation->readIndex(source);
}

OwnedArray ReadColumns(const FileRequest& request, RecordSource& source) {
  return request.operation->readColumns(source, request.native, request.allFields);
}
