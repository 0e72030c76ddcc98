// The Makefile-syntax dependency file the build reads, so that editing any included dialog file
// or icon image rebuilds the resources.
#pragma once

#include <string>
#include <vector>

namespace qvrc {

std::string makeDepfile(const std::string& target, const std::vector<std::string>& dependencies);

} // namespace qvrc
