// Opening and closing a PCX file with its work block.
#include "pcx/pcx_comm.h"

#include <cstdlib>
#include <new>

#include "pcx/pcx_disp.h"

pcx_workblk* pcx_open(const char* fname, int16_t wrt_flag)
{
    pcx_workblk* wbp = new (std::nothrow) pcx_workblk{};
    if (wbp == nullptr) {
        pcx_error = "out of memory";
        return nullptr;
    }
    wbp->fp = std::fopen(fname, wrt_flag ? "wb" : "rb");
    if (wbp->fp == nullptr) {
        delete wbp;
        pcx_error = "cannot open the file";
        return nullptr;
    }
    wbp->palettep = wbp->header.palette;
    return wbp;
}

int16_t pcx_close(pcx_workblk* wbp)
{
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
