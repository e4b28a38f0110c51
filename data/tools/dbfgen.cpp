// quarn-dbfgen: turns one shipped parameter table from its CSV source into the
// dBase file the programs read. Build step only; see csv_table.h for the layout.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "data/tools/csv_table.h"

namespace {

// Parameter tables are small; anything bigger is not one of ours.
constexpr std::streamoff kMaxSourceBytes = 16 * 1024 * 1024;

bool ReadSource(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxSourceBytes) return false;
  in.seekg(0, std::ios::beg);
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: quarn-dbfgen TABLE.csv TABLE.dbf\n"
                 "  Validates a UTF-8 CSV parameter table and writes it as a CP1252 dBase file.\n";
    return 2;
  }
  const std::string source = argv[1];
  const std::string target = argv[2];
  std::string text;
  if (!ReadSource(source, text)) {
    std::cerr << source << ": cannot read (missing, unreadable or over 16 MB)\n";
    return 1;
  }
  quarn::CsvTable table;
  std::string error;
  if (!quarn::BuildCsvTable(text, table, error)) {
    std::cerr << source << ": " << error << "\n";
    return 1;
  }
  if (!quarn::WriteDbfTable(table, target, error)) {
    std::cerr << target << ": " << error << "\n";
    return 1;
  }
  return 0;
}
