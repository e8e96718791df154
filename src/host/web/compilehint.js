//# allFunctionsCalledOnLoad
// (Chromium compiles every function of this script while it streams in, off
// the page's thread, instead of one by one as start-up first calls them.)
