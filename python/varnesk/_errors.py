"""The exceptions of varnesk: one base, one class per kind of failure."""


class Error(Exception):
    """Every failure the module reports. ``mnemonic`` is the last part of the
    MATLAB functions' identifier for it (``"sampleRange"``, ``"readOnly"``),
    where it has one; ``offset`` the failing record's start in the file."""

    mnemonic = ""
    offset = None


class TruncatedRecordError(Error):
    """The file ends inside a record; read on at ``offset`` once it grew."""


class RejectedRecordError(Error):
    """A record held a value its format refuses."""


class CannotOpenError(Error, OSError):
    """The file cannot be opened, or is no file that may be written."""


class ArgumentError(Error, ValueError):
    """A record to write does not fit its format (the text names the record
    and the field), or an argument the module refuses."""


class WriteFailedError(Error, OSError):
    """Writing failed (a full disk, ...); the file is as it was."""


class FileChangedError(Error):
    """The file changed between the two passes of a columns read."""
