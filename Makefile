# The Quorvel kernel loader.
#
#   make KERNEL=file    compress a raw kernel and build the image
#   make STREAM=file    build the image round a ready .lzma stream
#   make demo           boot a tiny kernel on the simulated board
#   make test           run every test and the format check
#   make bench          measure the loader on a real Linux kernel
#   make fuzz           run only the fuzzer, with FUZZ_FLAGS
#   make clean          remove what was built
#
# KERNEL_LOAD_ADDR, STUB_LINK_ADDR and UART_BASE describe the board; image/layout.h has their
# defaults. Everything is written to BUILD. 'make V=1' shows the commands.

BUILD         ?= build
CROSS_COMPILE ?= mipsel-linux-gnu-
HOSTCXX       ?= g++

MAKEFLAGS += --no-builtin-rules --no-print-directory
.DEFAULT_GOAL := image
.DELETE_ON_ERROR:
.PHONY: image withdraw usage check-input clean
$(V).SILENT:

ifneq ($(words $(BUILD)),1)
$(error BUILD='$(BUILD)' must name one folder, with no spaces in its path)
endif

OBJ := $(BUILD)/obj
export TMPDIR := $(abspath $(OBJ))

quote   = '$(subst ','\'',$1)'
objects = $(patsubst %,$(OBJ)/$1/%.o,$(basename $2))

# Keeps a text in the target and touches it only when the text changes, so that what depends on it
# follows content rather than file times.
remember = text=$1 && { [ -f $@ ] && [ "$$text" = "$$(cat $@)" ] || printf '%s\n' "$$text" >$@; }

# ---- Flags -------------------------------------------------------------------------------------

COMMON_FLAGS := -iquote . -g -pipe -Wall -Wextra -Wshadow -Werror
HOST_FLAGS   := -std=c++20 $(COMMON_FLAGS) -Wno-missing-field-initializers

# The cross compiler expects to build for Linux. These take it back to the bare processor.
TARGET_FLAGS := $(COMMON_FLAGS) -ffile-prefix-map=$(call quote,$(CURDIR))=. \
    -EL -mabi=32 -march=mips32r2 -msoft-float -mno-abicalls -fno-pic -G0 -mno-check-zero-division \
    -ffreestanding -fno-stack-protector -fno-asynchronous-unwind-tables \
    -fno-tree-loop-distribute-patterns -ffunction-sections -fdata-sections
TARGET_CXXFLAGS := -std=c++20 -nostdinc++ -fno-exceptions -fno-rtti
TARGET_LDFLAGS  := -EL --gc-sections --fatal-warnings -z noexecstack

# -undef, or the word "mips" in a linker script would become 1.
PREPROCESS_SCRIPT := $(CROSS_COMPILE)g++ -E -P -undef -iquote .

# The decoder is all of the boot time. The rest only costs flash and stack, as do hoisted constants.
OPTIMIZE := -Os -fno-move-loop-invariants
$(OBJ)/stub/lzma/unpack.o: OPTIMIZE := -O2

# ---- The image ---------------------------------------------------------------------------------

IMAGES    := $(BUILD)/loader.elf $(BUILD)/loader.bin $(BUILD)/stub.elf
IMAGETOOL := $(OBJ)/imagetool

BOARD_CONSTANTS := KERNEL_LOAD_ADDR STUB_LINK_ADDR UART_BASE

# The board's constants that the user gave, and the one input, each as 'NAME=value'.
CONSTANTS := $(foreach name,$(BOARD_CONSTANTS),$(if $(filter-out undefined,$(origin $(name))),$(name)))
INPUT     := $(strip $(if $(KERNEL),KERNEL) $(if $(STREAM),STREAM))
DEFINES   := $(foreach name,$(CONSTANTS),-D$(name)=$(call quote,$($(name))))
SETTINGS  := $(foreach name,$(INPUT) $(CONSTANTS),$(name)=$(call quote,$($(name))))

STUB_SOURCES := boot/startup.S $(sort $(wildcard boot/*.cpp console/*.cpp lzma/*.cpp)) image/payload.S
STUB_OBJECTS := $(call objects,stub,$(STUB_SOURCES))

# A build withdraws the previous image first and publishes the new one last, so that after a
# failure there is nothing to flash by mistake.
image: withdraw $(OBJ)/wrapped.elf
	cp -p $(OBJ)/linked.elf $(BUILD)/stub.elf && cp -p $(OBJ)/raw.bin $(BUILD)/loader.bin && \
	    cp -p $(OBJ)/wrapped.elf $(BUILD)/loader.elf || { rm -f $(IMAGES); false; }
	echo 'Built $(BUILD)/loader.elf, loader.bin and stub.elf'
	$(IMAGETOOL) $(SETTINGS) summary $(OBJ)/raw.bin $(OBJ)/symbols.txt

$(IMAGES): image
	:

withdraw:
	rm -f $(IMAGES)

usage: withdraw
	$(if $(INPUT),,$(error Nothing to pack: give KERNEL=raw-kernel or STREAM=file.lzma, or try 'make demo'))
	$(if $(word 2,$(INPUT)),$(error Both KERNEL=$(KERNEL) and STREAM=$(STREAM) are set: give only one))
	$(if $(shell command -v $(CROSS_COMPILE)g++),,$(error No cross compiler $(CROSS_COMPILE)g++: \
	    install g++-mipsel-linux-gnu, or set CROSS_COMPILE to your toolchain's prefix))

check-input: usage $(IMAGETOOL)
	$(IMAGETOOL) $(SETTINGS) check

$(OBJ)/input.stamp: check-input
	$(call remember,"$(INPUT) $$(sha256sum <$(call quote,$($(INPUT))))")

$(OBJ)/board.stamp: check-input
	$(call remember,$(call quote,$(CURDIR) $(OBJ) $(DEFINES) $(CROSS_COMPILE))"$$($(CROSS_COMPILE)g++ --version)")

$(OBJ)/stream.lzma: $(OBJ)/input.stamp $(IMAGETOOL)
	$(IMAGETOOL) $(SETTINGS) pack $@

$(OBJ)/stub/%.o: %.cpp $(OBJ)/board.stamp Makefile
	mkdir -p $(@D)
	$(CROSS_COMPILE)g++ $(TARGET_FLAGS) $(TARGET_CXXFLAGS) $(OPTIMIZE) $(DEFINES) -MMD -MP -c $< -o $@

$(OBJ)/stub/%.o: %.S $(OBJ)/board.stamp Makefile
	mkdir -p $(@D)
	$(CROSS_COMPILE)g++ $(TARGET_FLAGS) $(DEFINES) -DSTREAM_FILE='"$(OBJ)/stream.lzma"' -MMD -MP -c $< -o $@

$(OBJ)/stub/image/payload.o: $(OBJ)/stream.lzma

$(OBJ)/stub.ld: image/stub.ld.S image/layout.h $(OBJ)/board.stamp Makefile
	$(PREPROCESS_SCRIPT) $(DEFINES) $< -o $@

$(OBJ)/wrapped.elf: $(OBJ)/stub.ld $(STUB_OBJECTS) $(IMAGETOOL)
	rm -f $@
	$(CROSS_COMPILE)ld $(TARGET_LDFLAGS) -T $< $(STUB_OBJECTS) -o $(OBJ)/linked.elf
	$(CROSS_COMPILE)objcopy -O binary $(OBJ)/linked.elf $(OBJ)/raw.bin
	$(CROSS_COMPILE)nm -P $(OBJ)/linked.elf >$(OBJ)/symbols.txt
	$(IMAGETOOL) $(SETTINGS) wrap $(OBJ)/raw.bin $(OBJ)/symbols.txt $@

$(OBJ)/host/%.o: %.cpp image/layout.h Makefile
	mkdir -p $(@D)
	$(HOSTCXX) $(HOST_FLAGS) $(HOST_OPTIMIZE) -MMD -MP -c $< -o $@

$(IMAGETOOL): $(call objects,host,$(wildcard image/*.cpp))
	$(HOSTCXX) $^ -llzma -o $@

clean:
	rm -rf $(IMAGES) $(OBJ) $(BUILD)/demo $(BUILD)/bench

# ---- Demo, tests and benchmark -----------------------------------------------------------------

CHORES := demo test bench fuzz
.PHONY: $(CHORES) $(CHORES:%=run-%) chores run-suite check-format

# First install what is missing, then start afresh, on every processor unless told otherwise.
$(CHORES): chores
	:

chores:
	./install-packages
	$(MAKE) $(if $(filter -j%,$(MAKEFLAGS)),,-j$$(nproc)) \
	    $(addprefix run-,$(filter $(CHORES),$(MAKECMDGOALS)))

# Builds an image as a user would, with none of this make's input or constants.
BUILD_IMAGE := env $(addprefix -u ,MAKEFLAGS MAKELEVEL KERNEL STREAM $(BOARD_CONSTANTS)) \
    $(MAKE) -j8 CROSS_COMPILE=$(CROSS_COMPILE) HOSTCXX=$(call quote,$(HOSTCXX))

DEMO_KERNEL  := $(OBJ)/demo-kernel.bin
LINUX_KERNEL := $(OBJ)/linux-malta.bin

$(DEMO_KERNEL): $(wildcard tests/kernel/* console/*) image/layout.h Makefile
	mkdir -p $(@D)
	$(PREPROCESS_SCRIPT) tests/kernel/kernel.ld.S -o $(@:.bin=.ld)
	$(CROSS_COMPILE)g++ $(TARGET_FLAGS) $(TARGET_CXXFLAGS) $(OPTIMIZE) $(filter %.cpp,$^) \
	    -nostdlib -static -Wl,--build-id=none -T $(@:.bin=.ld) -o $(@:.bin=.elf)
	$(CROSS_COMPILE)objcopy -O binary $(@:.bin=.elf) $@

$(LINUX_KERNEL): tests/linux/extract-kernel
	mkdir -p $(@D)
	$< >$@

SIM_OBJECTS := $(call objects,host,$(filter-out sim/simboard.cpp,$(wildcard sim/*.cpp)) image/bytes.cpp)
$(OBJ)/host/sim/%.o: HOST_OPTIMIZE := -O2

$(OBJ)/simboard: $(OBJ)/host/sim/simboard.o
$(OBJ)/bench: $(OBJ)/host/tests/linux/bench.o
$(OBJ)/simboard $(OBJ)/bench: $(SIM_OBJECTS)
	$(HOSTCXX) $^ -lunicorn -o $@

run-demo: $(DEMO_KERNEL) $(OBJ)/simboard
	$(BUILD_IMAGE) BUILD=$(BUILD)/demo KERNEL=$(DEMO_KERNEL)
	$(OBJ)/simboard $(BUILD)/demo/loader.elf

run-bench: $(LINUX_KERNEL) $(OBJ)/bench
	$(BUILD_IMAGE) BUILD=$(BUILD)/bench KERNEL=$(LINUX_KERNEL)
	$(OBJ)/bench $(BUILD)/bench $(LINUX_KERNEL)

# On the host, the shipped decoder and console run with the tests' own buffers and serial port.
SANITIZE        := -O1 -fsanitize=address,undefined -fno-sanitize-recover=all
DECODER_SOURCES := lzma/header.cpp lzma/unpack.cpp tests/support/decoder.cpp tests/support/liblzma.cpp
CONSOLE_SOURCES := $(filter-out console/serial.cpp,$(wildcard console/*.cpp))
STREAM_OBJECTS  := $(call objects,host,image/compress.cpp image/wrapper.cpp tests/support/packet_encoder.cpp tests/support/samples.cpp)
SUITE_SOURCES   := $(wildcard tests/*/*_test.cpp) tests/support/build.cpp $(DECODER_SOURCES) $(CONSOLE_SOURCES)

$(OBJ)/checked/%.o: %.cpp Makefile
	mkdir -p $(@D)
	$(HOSTCXX) $(HOST_FLAGS) $(SANITIZE) -MMD -MP -c $< -o $@

$(OBJ)/suite: $(call objects,checked,$(SUITE_SOURCES)) $(STREAM_OBJECTS) $(SIM_OBJECTS)
	$(HOSTCXX) $(SANITIZE) $^ -lgmock -lgtest -lgtest_main -lunicorn -llzma -o $@

run-suite: $(OBJ)/suite $(DEMO_KERNEL) $(LINUX_KERNEL)
	rm -rf $(OBJ)/scratch
	QUORVEL_MAKE=$(call quote,$(BUILD_IMAGE)) QUORVEL_OBJ=$(abspath $(OBJ)) $(OBJ)/suite

$(OBJ)/fuzzed/%.o: %.cpp Makefile
	mkdir -p $(@D)
	clang++ $(HOST_FLAGS) $(SANITIZE) -fsanitize=fuzzer-no-link -MMD -MP -c $< -o $@

$(OBJ)/fuzzer: $(call objects,fuzzed,tests/lzma/fuzz_target.cpp image/bytes.cpp $(DECODER_SOURCES))
	clang++ $(SANITIZE) -fsanitize=fuzzer $^ -llzma -o $@

$(OBJ)/fuzz-seeds: $(call objects,host,tests/lzma/fuzz_seeds.cpp image/bytes.cpp) $(STREAM_OBJECTS)
	$(HOSTCXX) $^ -llzma -o $@

FUZZ_FLAGS ?= -seed=1 -runs=20000

run-fuzz: $(OBJ)/fuzzer $(OBJ)/fuzz-seeds
	rm -rf $(OBJ)/corpus && mkdir $(OBJ)/corpus && $(OBJ)/fuzz-seeds $(OBJ)/corpus
	$(OBJ)/fuzzer -timeout=10 -reload=0 -artifact_prefix=$(OBJ)/ $(FUZZ_FLAGS) $(OBJ)/corpus \
	    2>$(OBJ)/fuzz.log || { tail -n 80 $(OBJ)/fuzz.log; false; }
	echo "Fuzzer: $$(tail -n 1 $(OBJ)/fuzz.log), no findings"

check-format:
	clang-format --dry-run --Werror $$(find boot console image lzma sim tests -name '*.cpp' -o -name '*.h')

run-test: check-format run-fuzz run-suite run-demo

-include $(wildcard $(OBJ)/*/*/*.d $(OBJ)/*/*/*/*.d)
