// Opening and closing a PCX file with its work block.
#include "pcx/pcx_comm.h"

#include <cstdlib>
#include <new>

#include "pcx/pcx_disp.h"
#include "system/regularfile.h"

pcx_workblk* pcx_open(const char* fname, int16_t wrt_flag) {
    pcx_workblk* wbp = new (std::nothrow) pcx_workblk{};
    if (wbp == nullptr) {
        pcx_error = "out of memory";
        return nullptr;
    }
    // An image to read must be a regular file: a FIFO would block the open.
    int fault = 0;
    wbp->fp = wrt_flag ? std::fopen(fname, "wb") : fopen_regular(fname, &fault);
    if (wbp->fp == nullptr) {
        delete wbp;
        pcx_error = fault == NOT_REGULAR ? "not a regular file" : "cannot open the file";
        return nullptr;
    }
    wbp->palettep = wbp->header.palette;
    return wbp;
}

int16_t pcx_close(pcx_workblk* wbp) {
    if (wbp == nullptr)
        return 0;
    int16_t ok = 1;
    if (std::fclose(wbp->fp) != 0) {
        pcx_error = "cannot close the file";
        ok = 0;
    }
    if (wbp->epal_flag == 1)
        std::free(wbp->palettep);
    delete wbp;
    return ok;
}
