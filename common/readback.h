#pragma once
// Reading a written record back through the layout it was written with.
//
// read_back(line, layout, fields) takes one record that write_record() made with the same layout
// string and gives its data fields in order: the text as printed, without its blanks, and the
// number it stands for. The record must be exactly what the layout writes: every quoted text
// stands in its columns, and every number, edited again with its field, gives the same
// characters (so that among several layouts of one record only the one that wrote it
// matches). A field filled with asterisks (a value too wide for it) is accepted and marked.
// A record may end before the layout does (writing stops when the items run out); the fields
// not reached are simply not returned. `record` picks one record of a layout with '/' in it.
#include <string>
#include <string_view>
#include <vector>

#include "common/layout.h"

namespace suite {

struct BackField {
  char kind = 'F';      // 'I', 'F', 'E', 'D' or 'A'
  std::string text;     // the field as printed, blanks removed (A fields: those at its ends)
  double value = 0;     // the number (0 for A fields and asterisks)
  bool stars = false;   // the field was filled with asterisks
};

// Writes fields (cleared first); false when line is not a record the layout writes.
bool read_back(std::string_view line, Layout layout, std::vector<BackField>& fields,
               int record = 0);

}  // namespace suite
