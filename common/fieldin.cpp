#include "common/fieldin.h"
#include "common/stub.h"
bool read_items(std::string_view, std::string_view, const std::vector<InItem>&, std::string*) { not_built("read_items"); }
ListReader::Status ListReader::next(double&) { not_built("ListReader"); }
ListReader::Status ListReader::next(int&) { not_built("ListReader"); }
