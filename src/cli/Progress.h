#pragma once
// A progress line on the terminal: "tesserin-cli: 12/64 pictures", rewritten in place. Shown
// only when standard error is a terminal and the run is not quiet.

#include <QString>

namespace Tesserin::Cli {

class Progress {
public:
    Progress(int total, bool quiet);
    ~Progress();

    void advance();

private:
    void show();

    int total;
    int done = 0;
    bool shown;
};

} // namespace Tesserin::Cli
