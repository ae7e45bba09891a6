/*
 * Reads a corpus file from the source tree under TE_SOURCE_DIR, in binary mode so that no byte is
 * translated.
 */
#include "Tests/Support/CorpusFile.h"

#include <fstream>
#include <iterator>

std::string teCorpusFile(const std::string& corpus, const std::string& name, bool* opened)
{
    std::ifstream in(std::string(TE_SOURCE_DIR) + "/Fuzz/corpus/" + corpus + "/" + name, std::ios::binary);
    if (opened)
        *opened = in.good();
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
