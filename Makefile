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
# defaults. Everything is written to BUILD. V=1 shows the commands.

BUILD         ?= build
CROSS_COMPILE ?= mipsel-linux-gnu-
HOSTCXX       ?= g++

MAKEFLAGS += --no-builtin-rules --no-print-directory
.DEFAULT_GOAL := image
.DELETE_ON_ERROR:
ifneq ($(V),1)
.SILENT:
endif
ifneq ($(filter clean,$(MAKECMDGOALS)),)
.NOTPARALLEL:
endif

# BUILD stands unquoted in rules and in commands, rm among them.
SPECIALS := ! " \# $$ % & ' ( ) * : ; < = > ? [ \ ] ` { | } ~
ifneq ($(strip $(if $(BUILD),,empty) $(word 2,x$(BUILD)x) $(filter -%,$(BUILD)) \
               $(foreach special,$(SPECIALS),$(findstring $(special),$(BUILD)))),)
$(error BUILD='$(BUILD)' will not do: give a path without a leading dash, blanks or $(SPECIALS))
endif

OBJ := $(BUILD)/obj
export TMPDIR := $(abspath $(OBJ))
export PWD    := $(CURDIR)

quote   = '$(subst ','\'',$1)'
objects = $(addprefix $1/,$(addsuffix .o,$(basename $2)))
digest  = $(shell { $1; } 2>/dev/null | sha256sum | cut -c1-16)

# Every object depends on all of these. The project is small enough for that.
SHARED := Makefile $(wildcard $(addsuffix /*.h,boot console image lzma sim tests/support))

# ---- Flags -------------------------------------------------------------------------------------

COMMON_FLAGS := -iquote . -g -pipe -Wall -Wextra -Wshadow -Werror
HOST_FLAGS   := -std=c++20 $(COMMON_FLAGS) -Wno-missing-field-initializers

# The cross compiler expects to build for Linux. These take it back to the bare processor.
TARGET_FLAGS := $(COMMON_FLAGS) -ffile-prefix-map=$(call quote,$(CURDIR))=. \
    -EL -mabi=32 -march=mips32r2 -msoft-float -mno-abicalls -fno-pic -G0 -mno-check-zero-division \
    -ffreestanding -fno-stack-protector -fno-asynchronous-unwind-tables \
    -fno-tree-loop-distribute-patterns -ffunction-sections -fdata-sections
TARGET_CXXFLAGS := $(TARGET_FLAGS) -std=c++20 -nostdinc++ -fno-exceptions -fno-rtti
TARGET_LDFLAGS  := -EL --gc-sections --fatal-warnings -z noexecstack

# The decoder is all of the boot time. The rest only costs flash, and stack for hoisted constants.
FOR_SPEED := -O2
FOR_SIZE  := -Os -fno-move-loop-invariants

# -undef, or the word "mips" in a linker script would become 1.
PREPROCESS_SCRIPT := $(CROSS_COMPILE)g++ -E -P -undef -iquote .

# ---- What the user asked for -------------------------------------------------------------------

BOARD_CONSTANTS := KERNEL_LOAD_ADDR STUB_LINK_ADDR UART_BASE

given       = $(if $(filter-out undefined,$(origin $1)),$1)
assignments = $(foreach name,$1,$(name)=$(call quote,$($(name))))

INPUT      := $(strip $(if $(KERNEL),KERNEL) $(if $(STREAM),STREAM))
INPUT_FILE := $(call quote,$(or $(KERNEL),$(STREAM)))
CONSTANTS  := $(foreach name,$(BOARD_CONSTANTS),$(call given,$(name)))
DEFINES    := $(foreach name,$(CONSTANTS),-D$(call assignments,$(name)))
SETTINGS   := $(call assignments,$(INPUT) $(CONSTANTS))

# What is made from these is named after their content, so no file time can pass it off as fresh.
INPUT_ID := $(call digest,echo $(INPUT); test -f $(INPUT_FILE) && cat <$(INPUT_FILE))
BOARD_ID := $(call digest,echo $(DEFINES) $(CROSS_COMPILE); $(CROSS_COMPILE)g++ --version)
PAYLOAD  := $(OBJ)/payload-$(INPUT_ID).lzma
STUB     := $(OBJ)/stub-$(INPUT_ID)-$(BOARD_ID)

# ---- The image ---------------------------------------------------------------------------------

.PHONY: image withdraw check-usage check-input clean

IMAGES    := $(BUILD)/loader.elf $(BUILD)/loader.bin $(BUILD)/stub.elf
IMAGETOOL := $(OBJ)/imagetool

STUB_OBJECTS := $(call objects,$(STUB),boot/startup.S image/payload.S \
                    $(sort $(wildcard boot/*.cpp console/*.cpp lzma/*.cpp)))

# A build withdraws the previous image first and publishes the new one last, so that after a
# failure there is nothing to flash by mistake.
image: withdraw $(STUB)/wrapped.elf
	rm -rf $(filter-out $(PAYLOAD) $(STUB),$(wildcard $(OBJ)/payload-* $(OBJ)/stub-*))
	echo 'Writing $(BUILD)/loader.elf, loader.bin and stub.elf'
	$(IMAGETOOL) $(SETTINGS) summary $(STUB)/raw.bin $(STUB)/symbols.txt
	cp -p $(STUB)/linked.elf $(BUILD)/stub.elf && cp -p $(STUB)/raw.bin $(BUILD)/loader.bin && \
	    cp -p $(STUB)/wrapped.elf $(BUILD)/loader.elf || { rm -f $(IMAGES); false; }

$(IMAGES): image
	:

withdraw:
	$(if $(shell for image in $(IMAGES); do [ $$image -ef $(INPUT_FILE) ] && echo same; done), \
	    $(error $(INPUT_FILE) is one of this build's outputs: move it, or choose another BUILD))
	rm -f $(IMAGES)

check-usage: withdraw
	$(if $(INPUT),,$(error No input: give KERNEL=raw-kernel or STREAM=file.lzma, or try 'make demo'))
	$(if $(word 2,$(INPUT)),$(error Both KERNEL=$(KERNEL) and STREAM=$(STREAM) are set: give only one))
	$(if $(filter mips%,$(shell $(CROSS_COMPILE)g++ -dumpmachine 2>/dev/null || true)),, \
	    $(error No MIPS cross compiler $(CROSS_COMPILE)g++: install g++-mipsel-linux-gnu, \
	            or set CROSS_COMPILE to your toolchain's prefix))

check-input: check-usage $(IMAGETOOL)
	$(IMAGETOOL) $(SETTINGS) check

$(PAYLOAD): $(IMAGETOOL) | check-input
	$(IMAGETOOL) $(SETTINGS) pack $@

$(STUB)/%.o: %.cpp $(SHARED) | check-input
	mkdir -p $(@D)
	$(CROSS_COMPILE)g++ $(TARGET_CXXFLAGS) $(DEFINES) \
	    $(if $(filter lzma/unpack.cpp,$<),$(FOR_SPEED),$(FOR_SIZE)) -c $< -o $@

$(STUB)/%.o: %.S $(SHARED) | check-input
	mkdir -p $(@D)
	$(CROSS_COMPILE)g++ $(TARGET_FLAGS) $(DEFINES) -DSTREAM_FILE='"$(PAYLOAD)"' -c $< -o $@

$(STUB)/image/payload.o: $(PAYLOAD)

$(STUB)/wrapped.elf: image/stub.ld.S $(STUB_OBJECTS) $(IMAGETOOL)
	rm -f $@
	$(PREPROCESS_SCRIPT) $(DEFINES) $< -o $(STUB)/stub.ld
	$(CROSS_COMPILE)ld $(TARGET_LDFLAGS) -T $(STUB)/stub.ld $(STUB_OBJECTS) -o $(STUB)/linked.elf
	$(CROSS_COMPILE)objcopy -O binary $(STUB)/linked.elf $(STUB)/raw.bin
	$(CROSS_COMPILE)nm -P $(STUB)/linked.elf >$(STUB)/symbols.txt
	$(IMAGETOOL) $(SETTINGS) wrap $(STUB)/raw.bin $(STUB)/symbols.txt $@

$(OBJ)/host/%.o: %.cpp $(SHARED)
	mkdir -p $(@D)
	$(HOSTCXX) $(HOST_FLAGS) $(if $(filter sim/%,$<),$(FOR_SPEED)) -c $< -o $@

$(IMAGETOOL): $(call objects,$(OBJ)/host,$(wildcard image/*.cpp))
	$(HOSTCXX) $^ -llzma -o $@

clean:
	rm -rf $(IMAGES) $(OBJ)

# ---- Demo, tests and benchmark -----------------------------------------------------------------

CHORES := demo test bench fuzz
.PHONY: $(CHORES) $(CHORES:%=run-%) chores run-suite check-format

$(CHORES): chores
	:

# First install what is missing, then start afresh, on every processor unless told otherwise.
chores:
	./install-packages
	$(MAKE) $(if $(filter -j%,$(MAKEFLAGS)),,-j$$(nproc)) \
	    $(addprefix run-,$(filter $(CHORES),$(MAKECMDGOALS)))

# Builds an image as a user would, with none of this make's input or constants.
BUILD_IMAGE := env $(addprefix -u ,MAKEFLAGS MAKELEVEL KERNEL STREAM $(BOARD_CONSTANTS)) \
    $(MAKE) -j$$(nproc) $(call assignments,CROSS_COMPILE HOSTCXX)

DEMO_KERNEL  := $(OBJ)/demo-kernel.bin
LINUX_KERNEL := $(OBJ)/linux-malta.bin

$(DEMO_KERNEL): $(wildcard tests/kernel/* console/*.cpp) $(SHARED)
	mkdir -p $(@D)
	$(PREPROCESS_SCRIPT) tests/kernel/kernel.ld.S -o $(@:.bin=.ld)
	$(CROSS_COMPILE)g++ $(TARGET_CXXFLAGS) $(FOR_SIZE) $(sort $(filter %.cpp,$^)) \
	    -nostdlib -static -Wl,--build-id=none -T $(@:.bin=.ld) -o $(@:.bin=.elf)
	$(CROSS_COMPILE)objcopy -O binary $(@:.bin=.elf) $@

$(LINUX_KERNEL): tests/linux/extract-kernel
	mkdir -p $(@D)
	$< >$@

SIM_OBJECTS := $(call objects,$(OBJ)/host,image/bytes.cpp \
                   $(filter-out sim/simboard.cpp,$(wildcard sim/*.cpp)))

$(OBJ)/simboard: $(OBJ)/host/sim/simboard.o
$(OBJ)/measure: $(OBJ)/host/tests/linux/measure.o
$(OBJ)/simboard $(OBJ)/measure: $(SIM_OBJECTS)
	$(HOSTCXX) $^ -lunicorn -o $@

run-demo: $(DEMO_KERNEL) $(OBJ)/simboard
	$(BUILD_IMAGE) BUILD=$(OBJ)/demo KERNEL=$(DEMO_KERNEL)
	$(OBJ)/simboard $(OBJ)/demo/loader.elf

run-bench: $(LINUX_KERNEL) $(OBJ)/measure
	$(BUILD_IMAGE) BUILD=$(OBJ)/bench KERNEL=$(LINUX_KERNEL)
	$(OBJ)/measure $(OBJ)/bench $(OBJ)/bench/obj/payload-*.lzma $(LINUX_KERNEL)

# On the host, the shipped decoder and console run with the tests' own buffers and serial port.
SANITIZE        := -O1 -fsanitize=address,undefined -fno-sanitize-recover=all
DECODER_SOURCES := lzma/header.cpp lzma/unpack.cpp \
                   tests/support/decoder.cpp tests/support/liblzma.cpp
SAMPLE_SOURCES  := image/compress.cpp tests/support/packet_encoder.cpp tests/support/samples.cpp
SUITE_SOURCES   := $(wildcard tests/*/*_test.cpp) tests/support/build.cpp image/wrapper.cpp \
                   $(filter-out console/serial.cpp,$(wildcard console/*.cpp)) $(DECODER_SOURCES)

$(OBJ)/checked/%.o: %.cpp $(SHARED)
	mkdir -p $(@D)
	$(HOSTCXX) $(HOST_FLAGS) $(SANITIZE) -c $< -o $@

$(OBJ)/suite: $(call objects,$(OBJ)/checked,$(SUITE_SOURCES) $(SAMPLE_SOURCES)) $(SIM_OBJECTS)
	$(HOSTCXX) $(SANITIZE) $^ -lgmock -lgtest -lgtest_main -lunicorn -llzma -o $@

run-suite: $(OBJ)/suite $(DEMO_KERNEL) $(LINUX_KERNEL)
	QUORVEL_MAKE=$(call quote,$(BUILD_IMAGE)) QUORVEL_OBJ=$(OBJ) $(OBJ)/suite

$(OBJ)/fuzzed/%.o: %.cpp $(SHARED)
	mkdir -p $(@D)
	clang++ $(HOST_FLAGS) $(SANITIZE) -fsanitize=fuzzer-no-link -c $< -o $@

$(OBJ)/fuzzer: $(call objects,$(OBJ)/fuzzed,tests/lzma/fuzz_target.cpp image/bytes.cpp \
                   $(DECODER_SOURCES))
	clang++ $(SANITIZE) -fsanitize=fuzzer $^ -llzma -o $@

$(OBJ)/fuzz-seeds: $(call objects,$(OBJ)/host,tests/lzma/fuzz_seeds.cpp image/bytes.cpp \
                       $(SAMPLE_SOURCES))
	$(HOSTCXX) $^ -llzma -o $@

FUZZ_FLAGS ?= -seed=1 -runs=20000

run-fuzz: $(OBJ)/fuzzer $(OBJ)/fuzz-seeds
	rm -rf $(OBJ)/corpus && mkdir $(OBJ)/corpus && $(OBJ)/fuzz-seeds $(OBJ)/corpus
	$(OBJ)/fuzzer -timeout=10 -reload=0 -artifact_prefix=$(OBJ)/ $(FUZZ_FLAGS) $(OBJ)/corpus \
	    2>$(OBJ)/fuzz.log || { tail -n 80 $(OBJ)/fuzz.log; false; }
	echo "Fuzzer: $$(tail -n 1 $(OBJ)/fuzz.log), no findings"

check-format:
	find boot console image lzma sim tests -name '*.cpp' -o -name '*.h' | \
	    xargs clang-format --dry-run --Werror

run-test: check-format run-fuzz run-suite run-demo
