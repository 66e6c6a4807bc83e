// tarnwick: moves a node's user to another menu of the bulletin-board host.
#include "app/frame.hpp"

int main(int argc, char** argv) {
    return tarnwick::app::runProgram(argc, argv);
}
