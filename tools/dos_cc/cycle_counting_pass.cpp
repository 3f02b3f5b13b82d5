// A pass for clang that runs a DOS program's own code on the emulated PC's
// clock: tools/dos-cc loads it with -fpass-plugin. Each basic block adds its
// cost (cycle_costs.h) to the platform's cycle count, and at each function's
// entry and each loop's back edge the count is compared with the next look the
// platform wants; once it is reached, the platform's look runs what is due (the
// timer's handlers, the mouse's, keeping the set pace, a pause, a new speed).
// The fast path is that one comparison. The look is a call the optimiser
// cannot see into, so a loop that waits on memory reads it at every turn.
// The names are those vga_/dos_compilers/compiled_code.h defines.

#include <llvm/ADT/SmallPtrSet.h>
#include <llvm/ADT/SmallVector.h>
#include <llvm/Analysis/CFG.h>
#include <llvm/IR/Constants.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/Instructions.h>
#include <llvm/IR/IntrinsicInst.h>
#include <llvm/IR/MDBuilder.h>
#include <llvm/IR/Module.h>
#include <llvm/IR/PassManager.h>
#include <llvm/Passes/PassBuilder.h>
#include <llvm/Passes/PassPlugin.h>
#include <llvm/Transforms/Utils/BasicBlockUtils.h>

#include "cycle_costs.h"

namespace {

using namespace llvm;
namespace cost = dos_cc::cost;

// A long (64 bits here, 32 then) is done in two halves.
bool is_long(const Type* type) { return type->isIntegerTy() && type->getIntegerBitWidth() > 32; }

// The 16-bit words a value of the type took then: an int or a near pointer
// one, a long two, anything else its size here in words.
uint32_t words_of(const DataLayout& layout, Type* type) {
  if (type->isIntegerTy() || type->isPointerTy()) return is_long(type) ? 2 : 1;
  uint64_t bytes = type->isSized() ? layout.getTypeStoreSize(type).getFixedSize() : 2;
  return static_cast<uint32_t>(bytes <= 2 ? 1 : (bytes + 1) / 2);
}

uint32_t arithmetic_cost(const BinaryOperator& operation) {
  bool long_operands = is_long(operation.getType());
  switch (operation.getOpcode()) {
    case Instruction::Mul:
      return long_operands ? cost::long_multiply : cost::multiply;
    case Instruction::UDiv:
    case Instruction::SDiv:
    case Instruction::URem:
    case Instruction::SRem:
      return long_operands ? cost::long_divide : cost::divide;
    case Instruction::Shl:
    case Instruction::LShr:
    case Instruction::AShr:
      return long_operands ? cost::long_shift : cost::shift;
    case Instruction::FAdd:
    case Instruction::FSub:
      return cost::floating_add;
    case Instruction::FMul:
      return cost::floating_multiply;
    case Instruction::FDiv:
      return cost::floating_divide;
    case Instruction::FRem:
      return cost::floating_remainder;
    default:
      return long_operands ? 2 * cost::arithmetic : cost::arithmetic;
  }
}

uint32_t address_cost(const GetElementPtrInst& address) {
  uint32_t total = 0;
  for (const Use& index : address.indices()) {
    if (!isa<Constant>(index)) total += cost::indexed_address;
  }
  return total;
}

uint32_t call_cost(const CallBase& call) {
  if (const auto* intrinsic = dyn_cast<IntrinsicInst>(&call)) {
    if (isa<DbgInfoIntrinsic>(intrinsic) || intrinsic->isLifetimeStartOrEnd() || intrinsic->isAssumeLikeIntrinsic()) {
      return 0;
    }
    // The block operations' variable part is added where they run.
    if (isa<MemIntrinsic>(intrinsic)) return cost::block_setup;
    return cost::other;
  }
  uint32_t total = call.isIndirectCall() ? cost::indirect_call : cost::call;
  return total + cost::argument * static_cast<uint32_t>(call.arg_size());
}

uint32_t cast_cost(const CastInst& cast) {
  switch (cast.getOpcode()) {
    case Instruction::ZExt:
    case Instruction::SExt:
      return cost::widen;
    case Instruction::FPToUI:
    case Instruction::FPToSI:
    case Instruction::UIToFP:
    case Instruction::SIToFP:
      return cost::floating_conversion;
    default:
      // Truncations, a pointer's casts and the 387's own widths cost nothing.
      return 0;
  }
}

uint32_t instruction_cost(const Instruction& instruction, const DataLayout& layout) {
  if (const auto* load = dyn_cast<LoadInst>(&instruction)) {
    if (load->getType()->isFloatingPointTy()) return cost::load_floating;
    return cost::load_word * words_of(layout, load->getType());
  }
  if (const auto* store = dyn_cast<StoreInst>(&instruction)) {
    Type* type = store->getValueOperand()->getType();
    if (type->isFloatingPointTy()) return cost::store_floating;
    return cost::store_word * words_of(layout, type);
  }
  if (const auto* operation = dyn_cast<BinaryOperator>(&instruction)) return arithmetic_cost(*operation);
  if (const auto* address = dyn_cast<GetElementPtrInst>(&instruction)) return address_cost(*address);
  if (const auto* call = dyn_cast<CallBase>(&instruction)) return call_cost(*call);
  if (const auto* cast = dyn_cast<CastInst>(&instruction)) return cast_cost(*cast);
  if (const auto* comparison = dyn_cast<ICmpInst>(&instruction)) {
    return is_long(comparison->getOperand(0)->getType()) ? 2 * cost::compare : cost::compare;
  }
  if (const auto* branch = dyn_cast<BranchInst>(&instruction)) {
    return branch->isConditional() ? cost::conditional_jump : cost::jump;
  }
  switch (instruction.getOpcode()) {
    case Instruction::FCmp:
      return cost::floating_compare;
    case Instruction::FNeg:
      return cost::floating_negate;
    case Instruction::Select:
      return cost::select;
    case Instruction::Switch:
      return cost::switch_jump;
    case Instruction::Ret:
      return cost::function_return;
    case Instruction::Alloca:
    case Instruction::PHI:
    case Instruction::Unreachable:
    case Instruction::ExtractValue:
    case Instruction::InsertValue:
      return 0;
    default:
      return cost::other;
  }
}

uint32_t block_cost(const BasicBlock& block, const DataLayout& layout) {
  uint32_t total = 0;
  for (const Instruction& instruction : block) total += instruction_cost(instruction, layout);
  return total;
}

class CycleCounting {
 public:
  explicit CycleCounting(Module& module)
      : module_(module),
        count_type_(Type::getInt64Ty(module.getContext())),
        // The count is the first field of the platform's clock.
        cycles_(module.getOrInsertGlobal("vga_processor_clock", count_type_)),
        next_look_(module.getOrInsertGlobal("vga_compiled_code_next_look", count_type_)),
        look_(module.getOrInsertFunction("vga_compiled_code_look",
                                         FunctionType::get(Type::getVoidTy(module.getContext()), false))) {
    if (auto* function = dyn_cast<Function>(look_.getCallee())) function->addFnAttr(Attribute::NoUnwind);
  }

  void instrument(Function& function) {
    SmallVector<std::pair<const BasicBlock*, const BasicBlock*>, 8> back_edges;
    FindFunctionBackedges(function, back_edges);
    SmallPtrSet<const BasicBlock*, 8> loop_ends;
    for (const auto& edge : back_edges) loop_ends.insert(edge.first);

    SmallVector<BasicBlock*, 32> blocks;
    for (BasicBlock& block : function) blocks.push_back(&block);
    const DataLayout& layout = module_.getDataLayout();
    BasicBlock& entry = function.getEntryBlock();
    for (BasicBlock* block : blocks) {
      uint32_t cost = block_cost(*block, layout);
      if (block == &entry) cost += cost::function_entry;
      count_block(*block, cost);
      count_block_operations(*block);
      if (block == &entry || loop_ends.contains(block)) look_if_due(*block->getTerminator());
    }
  }

 private:
  Instruction* counting_place(BasicBlock& block) {
    // Inline assembly may read registers its caller set (a mouse handler's CX
    // and DX): a block with some counts at its end, past it.
    for (Instruction& instruction : block) {
      if (const auto* call = dyn_cast<CallBase>(&instruction); call && call->isInlineAsm()) {
        return block.getTerminator();
      }
    }
    Instruction* place = &*block.getFirstInsertionPt();
    // The frame's variables stay together at the top, for the optimiser to keep them in registers.
    while (isa<AllocaInst>(place)) place = place->getNextNode();
    return place;
  }

  // Read and written each time, never kept in a register: the platform may
  // change the count in the middle of one of the program's own accesses (one
  // of the BIOS data area, which it traps), and a copy would lose that.
  void add_cycles(IRBuilder<>& builder, Value* cycles) {
    Value* count = builder.CreateLoad(count_type_, cycles_, true);
    builder.CreateStore(builder.CreateAdd(count, cycles), cycles_, true);
  }

  void count_block(BasicBlock& block, uint32_t cost) {
    if (cost == 0) return;
    IRBuilder<> builder(counting_place(block));
    add_cycles(builder, ConstantInt::get(count_type_, cost));
  }

  // memcpy, memmove and memset of a length known only as they run.
  void count_block_operations(BasicBlock& block) {
    for (Instruction& instruction : block) {
      auto* operation = dyn_cast<MemIntrinsic>(&instruction);
      if (!operation) continue;
      IRBuilder<> builder(operation);
      Value* length = builder.CreateZExtOrTrunc(operation->getLength(), count_type_);
      add_cycles(builder, builder.CreateMul(length, ConstantInt::get(count_type_, cost::block_byte)));
    }
  }

  void look_if_due(Instruction& terminator) {
    // A tail call that must stay a tail call keeps its return right after it.
    Instruction* before = &terminator;
    if (auto* call = dyn_cast_or_null<CallInst>(terminator.getPrevNode()); call && call->isMustTailCall()) {
      before = call;
    }
    IRBuilder<> builder(before);
    Value* count = builder.CreateLoad(count_type_, cycles_, true);
    Value* next_look = builder.CreateLoad(count_type_, next_look_);
    Value* due = builder.CreateICmpUGE(count, next_look);
    MDNode* rarely = MDBuilder(module_.getContext()).createBranchWeights(1, 1 << 20);
    Instruction* then = SplitBlockAndInsertIfThen(due, before, false, rarely);
    IRBuilder<>(then).CreateCall(look_);
  }

  Module& module_;
  Type* count_type_;
  Constant* cycles_;
  Constant* next_look_;
  FunctionCallee look_;
};

struct CycleCountingPass : PassInfoMixin<CycleCountingPass> {
  PreservedAnalyses run(Module& module, ModuleAnalysisManager&) {
    CycleCounting counting(module);
    bool changed = false;
    for (Function& function : module) {
      if (function.isDeclaration() || function.hasFnAttribute(Attribute::Naked)) continue;
      counting.instrument(function);
      changed = true;
    }
    return changed ? PreservedAnalyses::none() : PreservedAnalyses::all();
  }
};

}  // namespace

// At the pipeline's start, on the code as clang wrote it, at every -O level.
extern "C" LLVM_ATTRIBUTE_WEAK PassPluginLibraryInfo llvmGetPassPluginInfo() {
  return {LLVM_PLUGIN_API_VERSION, "dos-cycle-counting", "1", [](PassBuilder& builder) {
            builder.registerPipelineStartEPCallback(
                [](ModulePassManager& passes, OptimizationLevel) { passes.addPass(CycleCountingPass()); });
          }};
}
