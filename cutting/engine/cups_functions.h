// Every function the program calls in the print service's library
// (cups_on_demand.h): a library lacking any of them counts as absent. A
// list without declarations, so that a test can build a library of these
// names.
#pragma once

#define PAVRINO_CUPS_FUNCTIONS(F)                                                                 \
  F(cupsCancelJob) F(cupsCancelJob2) F(cupsDoRequest) F(cupsEncryption) F(cupsFinishDocument)     \
  F(cupsFreeDests) F(cupsFreeJobs) F(cupsGetDests) F(cupsGetDests2) F(cupsGetJobs)                \
  F(cupsLastErrorString) F(cupsServer) F(cupsStartDocument) F(cupsUser) F(cupsWriteRequestData)   \
  F(httpAssembleURIf) F(httpClose) F(httpConnect2) F(httpSetTimeout) F(ippAddString) F(ippDelete) \
  F(ippFindAttribute) F(ippGetInteger) F(ippNewRequest) F(ippPort)
