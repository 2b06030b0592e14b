#include "common/fmt.h"
#include "common/stub.h"
std::string format_records(std::string_view, const std::vector<FItem>&) { not_built("format_records"); }
std::string list_record(const std::vector<FItem>&) { not_built("list_record"); }
