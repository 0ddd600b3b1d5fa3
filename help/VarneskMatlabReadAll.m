% VarneskMatlabReadAll  Read every record of one type from a record file.
%
%   [records, errorText, endOffset] = VarneskMatlabReadAll(opIndex, path)
%   [...] = VarneskMatlabReadAll(opIndex, path, startOffset)
%   [...] = VarneskMatlabReadAll(opIndex, path, startOffset, maxRecords)
%
%   Reads records of the type opIndex (0 to 6, as for VarneskMatlab) back to
%   back from byte startOffset (default 0) until the file ends exactly after a
%   record, maxRecords (default Inf) were read, or a record fails. It keeps no
%   file open and does not touch VarneskMatlab's file slots.
%
%   records    a 1 x N struct array with the fields VarneskMatlab returns for
%              opIndex, so that [records.Time] is one row; 1 x 0 with those
%              fields when nothing was read.
%   errorText  '' when reading stopped at the end of the file or at
%              maxRecords; otherwise what "next" would answer for the record
%              that failed: 'Incorrect character count returned' when the file
%              ends inside it, '' when it rejected a value.
%              'Unable to open <path>' when the file cannot be opened.
%   endOffset  where the next record would start: after the last record read,
%              or at the start of the one that failed. Pass it as startOffset
%              to resume. endOffset equal to the file size with errorText ''
%              is a clean end.
%
%   Example:
%     records = VarneskMatlabReadAll(0, 'datasets.bin');
%     plot([records.Time], [records.Temperature]);
%
%   See also VarneskMatlab.
