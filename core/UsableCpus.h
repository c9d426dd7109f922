// How many CPUs this process may run on: those of its affinity mask (taskset, a container's or a
// batch scheduler's CPU set), which can be fewer than the machine has.
#pragma once

unsigned int usableCpus();
