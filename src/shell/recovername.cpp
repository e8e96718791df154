#include "shell/recovername.h"

#include <algorithm>

#include "history/keptfiles.h"

namespace {

std::string basename_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

recovername find_recover_name(const char* name, const std::vector<std::string>& kept) {
    recovername r;
    // A path, absolute or from here, names one crop wherever it lies.
    const std::string key = recovery_key(name);
    if (std::find(kept.begin(), kept.end(), key) != kept.end()) {
        r.what = recovername::FOUND;
        r.path = key;
        return r;
    }
    // A bare name that is not here: the crops kept under that name elsewhere.
    const std::string wanted = name;
    if (wanted.find('/') != std::string::npos)
        return r;
    for (const std::string& p : kept)
        if (basename_of(p) == wanted && std::find(r.choices.begin(), r.choices.end(), p) == r.choices.end())
            r.choices.push_back(p);
    if (r.choices.size() == 1) {
        r.what = recovername::FOUND;
        r.path = r.choices.front();
        r.choices.clear();
    } else if (r.choices.size() > 1) {
        r.what = recovername::SEVERAL;
        std::sort(r.choices.begin(), r.choices.end());
    }
    return r;
}
