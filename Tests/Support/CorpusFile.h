// The fuzzers' corpus files on record (Fuzz/corpus/<fuzzer>/<name>), read by the tests that keep
// each reproducer fixed.
#pragma once

#include <string>

/// The bytes of Fuzz/corpus/corpus/name ("" when it cannot be opened); opened, when given, tells
/// whether it could.
std::string teCorpusFile(const std::string& corpus, const std::string& name, bool* opened = nullptr);
