// Where a test executable finds the sources, its folder's test data and its
// own scratch folder. The folders are compiled into one small generated file
// per executable, so the test sources themselves carry no checkout path (and
// compile the same in every checkout).
#pragma once
extern "C" const char* pavrino_test_source_dir();
extern "C" const char* pavrino_test_data_dir();
extern "C" const char* pavrino_test_output_dir();
