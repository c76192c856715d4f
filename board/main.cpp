/*
 * Starts the board program and exits with the code RunBoardService returns.
 */
#include "board_service.h"

int main(int argc, char* argv[]) {
    return orv::board::RunBoardService(argc, argv);
}
