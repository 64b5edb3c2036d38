#pragma once

#include <xlsxwriter.h>

namespace metrolog {

// Whether any of the libxlsxwriter calls given to it failed.
class WorkbookErrors
{
public:
    void operator<<(lxw_error error)
    {
        if (error != LXW_NO_ERROR)
            mFailed = true;
    }
    bool failed() const { return mFailed; }

private:
    bool mFailed = false;
};

} // namespace metrolog
