// Typed errors of the data engine. Every failure carries a text meant for the user
// (the engine's own words); nothing in the engine swallows an error silently.
#pragma once

#include <stdexcept>
#include <string>

namespace rarove::db {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that is not a dBase table we can read, or a damaged one.
class FormatError : public Error {
public:
    using Error::Error;
};

// A value that does not fit its field (width, decimals, encoding, date).
class ValueError : public Error {
public:
    using Error::Error;
};

// The data folder is locked by another workstation or process longer than we wait.
class LockedError : public Error {
public:
    using Error::Error;
};

// A change to a table the engine only reads: a file in a format other than dBase III+ with
// C, N, F, D and L fields, with a memo file, or with texts in another code page. Raised
// before a byte of the file changes.
class ReadOnlyError : public Error {
public:
    using Error::Error;
};

// A statement the engine refuses or SQLite cannot run.
class SqlError : public Error {
public:
    using Error::Error;
};

// An operating-system failure while reading or writing a file.
class IoError : public Error {
public:
    using Error::Error;
};

}  // namespace rarove::db
