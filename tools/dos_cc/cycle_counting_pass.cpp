// A pass for clang that runs a DOS program's own code on the emulated PC's
// clock: tools/dos-cc loads it with -fpass-plugin. Each basic block adds its
// cost (cycle_costs.h) to the platform's cycle count, and at each function's
// entry and each loop's back edge the count is compared with the next look the
// platform wants; once it is reached, the platform's look runs what is due (the
// timer's handlers, the mouse's, keeping the set pace, a pause, a new speed).
// The fast path is that one comparison. The look is a call the optimiser
// cannot see into, so a loop that waits on memory reads it at every turn.
// A loop that runs a count known at its entry and calls nothing is charged
// its whole cost there instead (CountedLoops), once the optimiser has made it
// countable, and then runs without the adds and looks that keep it scalar.
// The names are those vga_/dos_compilers/compiled_code.h defines.

#include <llvm/ADT/SmallPtrSet.h>
#include <llvm/ADT/SmallVector.h>
#include <llvm/Analysis/CFG.h>
#include <llvm/Analysis/LoopInfo.h>
#include <llvm/Analysis/ScalarEvolution.h>
#include <llvm/Analysis/ScalarEvolutionExpressions.h>
#include <llvm/Analysis/ValueTracking.h>
#include <llvm/IR/Constants.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/Instructions.h>
#include <llvm/IR/IntrinsicInst.h>
#include <llvm/IR/MDBuilder.h>
#include <llvm/IR/Module.h>
#include <llvm/IR/PassManager.h>
#include <llvm/Passes/PassBuilder.h>
#include <llvm/Passes/PassPlugin.h>
#include <llvm/Transforms/Scalar/SimplifyCFG.h>
#include <llvm/Transforms/Utils/BasicBlockUtils.h>
#include <llvm/Transforms/Utils/Cloning.h>
#include <llvm/Transforms/Utils/LCSSA.h>
#include <llvm/Transforms/Utils/LoopSimplify.h>
#include <llvm/Transforms/Utils/ScalarEvolutionExpander.h>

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

// The most a counted loop is charged at once: a look waits at most that long
// for it (27 ms on the 8086 preset, under half the BIOS's tick; 4 ms on the
// 386), a timer handler due meanwhile comes in at its end. A longer one runs
// counted.
constexpr uint64_t most_cycles_charged_at_once = 1 << 17;

// Once the optimiser has made a loop countable: a loop that turns a number of
// times known at its entry, each counted block of it once a turn, with no call,
// no volatile or atomic access of its own and no access that may reach the low
// memory the BIOS traps (whose handlers read the count), is charged its whole
// cost at its entry, the turns times a turn's, and runs without its adds and
// looks, so that the optimiser may vectorise it. Its original runs where the
// charge would be larger or an access may reach that memory. The count after
// the loop is the same either way.
class CountedLoops {
 public:
  CountedLoops(Function& function, FunctionAnalysisManager& analyses)
      : function_(function),
        module_(*function.getParent()),
        count_type_(Type::getInt64Ty(function.getContext())),
        cycles_(module_.getGlobalVariable("vga_processor_clock")),
        next_look_(module_.getGlobalVariable("vga_compiled_code_next_look")),
        look_(module_.getFunction("vga_compiled_code_look")),
        loops_(analyses.getResult<LoopAnalysis>(function)),
        tree_(analyses.getResult<DominatorTreeAnalysis>(function)),
        evolution_(analyses.getResult<ScalarEvolutionAnalysis>(function)) {}

  bool charge_at_entry() {
    if (!cycles_ || !next_look_ || !look_) return false;
    SmallVector<Loop*, 8> innermost;
    for (Loop* loop : loops_.getLoopsInPreorder()) {
      if (loop->isInnermost()) innermost.push_back(loop);
    }
    bool changed = false;
    for (Loop* loop : innermost) changed |= charge_at_entry(*loop);
    return changed;
  }

 private:
  // The addresses [first, end) a loop's access reaches over all its turns.
  struct Extent {
    const SCEV* first;
    const SCEV* end;
  };

  struct Counting {
    uint64_t cycles_a_turn = 0;
    SmallVector<StoreInst*, 8> adds;
    SmallVector<BranchInst*, 4> looks;
    SmallVector<Extent, 4> extents;
  };

  bool is_count_load(const Value* value) const {
    const auto* load = dyn_cast<LoadInst>(value);
    return load && load->getPointerOperand() == cycles_ && load->isVolatile() && load->hasOneUse();
  }

  // The pass's add of a constant: a volatile load of the count, the add, a volatile store.
  bool is_constant_add(const StoreInst& store) const {
    const auto* add = dyn_cast<BinaryOperator>(store.getValueOperand());
    return store.isVolatile() && add && add->getOpcode() == Instruction::Add && add->hasOneUse() &&
           is_count_load(add->getOperand(0)) && isa<ConstantInt>(add->getOperand(1));
  }

  // The pass's look: the count against the next look, to a block that calls the
  // look alone. The successor that skips it, or none where the branch is no look.
  BasicBlock* past_look(const BranchInst& branch) const {
    const auto* due = dyn_cast_or_null<ICmpInst>(branch.isConditional() ? branch.getCondition() : nullptr);
    if (!due || !due->hasOneUse()) return nullptr;
    const Value* count = due->getOperand(0);
    const auto* next_look = dyn_cast<LoadInst>(due->getOperand(1));
    ICmpInst::Predicate predicate = due->getPredicate();
    if (is_count_load(due->getOperand(1))) {
      count = due->getOperand(1);
      next_look = dyn_cast<LoadInst>(due->getOperand(0));
      predicate = ICmpInst::getSwappedPredicate(predicate);
    }
    if (!is_count_load(count) || !next_look || next_look->getPointerOperand() != next_look_ ||
        !next_look->hasOneUse()) {
      return nullptr;
    }
    unsigned looking = predicate == ICmpInst::ICMP_UGE ? 0 : predicate == ICmpInst::ICMP_ULT ? 1 : 2;
    if (looking == 2) return nullptr;
    const BasicBlock* look = branch.getSuccessor(looking);
    const auto* call = dyn_cast<CallInst>(&look->front());
    if (!call || call->getCalledFunction() != look_ || look->size() != 2) return nullptr;
    return branch.getSuccessor(1 - looking);
  }

  bool is_look_call(const Instruction& instruction) const {
    const auto* call = dyn_cast<CallInst>(&instruction);
    return call && call->getCalledFunction() == look_;
  }

  // What the loop's own accesses reach, where they may reach beyond its frame and its globals.
  bool add_extent(const Instruction& access, const SCEV* turns, Counting& counting) {
    const Value* pointer = getLoadStorePointerOperand(&access);
    const Value* object = getUnderlyingObject(pointer);
    if (isa<AllocaInst>(object)) return true;
    if (isa<GlobalVariable>(object) && object != cycles_ && object != next_look_) return true;
    const DataLayout& layout = module_.getDataLayout();
    Type* address_type = layout.getIntPtrType(pointer->getType());
    const SCEV* address = evolution_.getSCEV(const_cast<Value*>(pointer));
    const SCEV* first = address;
    const SCEV* last = address;
    if (!evolution_.isLoopInvariant(address, loop_)) {
      const auto* recurrence = dyn_cast<SCEVAddRecExpr>(address);
      if (!recurrence || recurrence->getLoop() != loop_ || !recurrence->isAffine()) return false;
      first = recurrence->getStart();
      last = recurrence->evaluateAtIteration(turns, evolution_);
    }
    first = evolution_.getPtrToIntExpr(first, address_type);
    last = evolution_.getPtrToIntExpr(last, address_type);
    if (isa<SCEVCouldNotCompute>(first) || isa<SCEVCouldNotCompute>(last)) return false;
    Type* accessed = isa<LoadInst>(access) ? access.getType() : cast<StoreInst>(access).getValueOperand()->getType();
    const SCEV* size = evolution_.getConstant(address_type, layout.getTypeStoreSize(accessed).getFixedSize());
    counting.extents.push_back(
        {evolution_.getUMinExpr(first, last), evolution_.getAddExpr(evolution_.getUMaxExpr(first, last), size)});
    return isSafeToExpand(counting.extents.back().first, evolution_) &&
           isSafeToExpand(counting.extents.back().end, evolution_);
  }

  bool count(const SCEV* turns, Counting& counting) {
    BasicBlock* latch = loop_->getLoopLatch();
    BasicBlock* exit = loop_->getUniqueExitBlock();
    for (BasicBlock* block : loop_->blocks()) {
      for (Instruction& instruction : *block) {
        // Values the loop makes are used after it through the exit's PHIs alone.
        for (const User* user : instruction.users()) {
          const auto* used_in = cast<Instruction>(user);
          if (!loop_->contains(used_in) && !(isa<PHINode>(used_in) && used_in->getParent() == exit)) return false;
        }
        if (auto* store = dyn_cast<StoreInst>(&instruction); store && store->getPointerOperand() == cycles_) {
          if (!is_constant_add(*store) || !tree_.dominates(block, latch)) return false;
          counting.cycles_a_turn +=
              cast<ConstantInt>(cast<User>(store->getValueOperand())->getOperand(1))->getZExtValue();
          counting.adds.push_back(store);
        } else if (auto* branch = dyn_cast<BranchInst>(&instruction); branch && past_look(*branch)) {
          counting.looks.push_back(branch);
        } else if (const auto* load = dyn_cast<LoadInst>(&instruction);
                   load && (load->getPointerOperand() == cycles_ || load->getPointerOperand() == next_look_)) {
          // Part of an add or a look, which their users check.
          continue;
        } else if (isa<LoadInst>(instruction) || isa<StoreInst>(instruction)) {
          if (instruction.isVolatile() || instruction.isAtomic() || !add_extent(instruction, turns, counting))
            return false;
        } else if (const auto* call = dyn_cast<CallBase>(&instruction)) {
          if (!is_look_call(*call) && !(isa<IntrinsicInst>(call) && !call->mayReadOrWriteMemory())) return false;
        } else if (instruction.mayReadOrWriteMemory()) {
          return false;
        }
      }
    }
    // Every load of the count belongs to an add or a look found.
    size_t count_loads = 0;
    for (BasicBlock* block : loop_->blocks()) {
      for (Instruction& instruction : *block) {
        const auto* load = dyn_cast<LoadInst>(&instruction);
        if (load && load->getPointerOperand() == cycles_) ++count_loads;
      }
    }
    return count_loads == counting.adds.size() + counting.looks.size() && !counting.adds.empty();
  }

  // Whether the loop may run charged at its entry: its turns few enough and its accesses clear of trapped memory.
  Value* may_charge_at_entry(const SCEV* turns, const Counting& counting, Instruction* before) {
    SCEVExpander expander(evolution_, module_.getDataLayout(), "counted");
    IRBuilder<> builder(before);
    Value* backedges = builder.CreateZExtOrTrunc(expander.expandCodeFor(turns, turns->getType(), before), count_type_);
    Value* may = builder.CreateICmpULE(
        backedges, ConstantInt::get(count_type_, most_cycles_charged_at_once / counting.cycles_a_turn - 1));
    Value* trapped_first = nullptr;
    Value* trapped_end = nullptr;
    for (const Extent& extent : counting.extents) {
      Value* first = expander.expandCodeFor(extent.first, extent.first->getType(), before);
      Value* end = expander.expandCodeFor(extent.end, extent.end->getType(), before);
      Type* address_type = first->getType();
      if (!trapped_first) {
        trapped_first = builder.CreateLoad(address_type,
                                           module_.getOrInsertGlobal("vga_compiled_code_trapped_first", address_type));
        trapped_end =
            builder.CreateLoad(address_type, module_.getOrInsertGlobal("vga_compiled_code_trapped_end", address_type));
      }
      Value* clear =
          builder.CreateOr(builder.CreateICmpULE(end, trapped_first), builder.CreateICmpUGE(first, trapped_end));
      may = builder.CreateAnd(may, clear);
    }
    backedges_ = backedges;
    return may;
  }

  // The loop and a copy of it as it was, the condition choosing the loop.
  void keep_original(Value* may, BasicBlock* check) {
    BasicBlock* preheader = SplitBlock(check, check->getTerminator(), &tree_, &loops_, nullptr, "counted.preheader");
    ValueToValueMapTy map;
    SmallVector<BasicBlock*, 8> original_blocks;
    Loop* original = cloneLoopWithPreheader(preheader, check, loop_, map, ".counted", &loops_, &tree_, original_blocks);
    remapInstructionsInBlocks(original_blocks, map);
    Instruction* branch = check->getTerminator();
    BranchInst::Create(preheader, original->getLoopPreheader(), may, branch);
    branch->eraseFromParent();
    BasicBlock* exit = loop_->getUniqueExitBlock();
    tree_.changeImmediateDominator(exit, check);
    BasicBlock* latch = loop_->getLoopLatch();
    auto* original_latch = cast<BasicBlock>(map[latch]);
    for (PHINode& phi : exit->phis()) {
      Value* value = phi.getIncomingValueForBlock(latch);
      Value* copy = map.lookup(value);
      phi.addIncoming(copy ? copy : value, original_latch);
    }
  }

  void charge(const Counting& counting) {
    IRBuilder<> builder(loop_->getLoopPreheader()->getTerminator());
    Value* turns = builder.CreateAdd(backedges_, ConstantInt::get(count_type_, 1));
    Value* cycles = builder.CreateMul(turns, ConstantInt::get(count_type_, counting.cycles_a_turn));
    Value* count = builder.CreateLoad(count_type_, cycles_, true);
    builder.CreateStore(builder.CreateAdd(count, cycles), cycles_, true);
    for (StoreInst* store : counting.adds) {
      auto* add = cast<Instruction>(store->getValueOperand());
      auto* load = cast<Instruction>(add->getOperand(0));
      store->eraseFromParent();
      add->eraseFromParent();
      load->eraseFromParent();
    }
    // The look's block is left unreachable, for the CFG's simplification to remove.
    for (BranchInst* branch : counting.looks) {
      auto* due = cast<Instruction>(branch->getCondition());
      bool skips_when_true = past_look(*branch) == branch->getSuccessor(0);
      branch->setCondition(ConstantInt::getBool(function_.getContext(), skips_when_true));
      auto* compared = cast<Instruction>(due->getOperand(0));
      auto* compared_with = cast<Instruction>(due->getOperand(1));
      due->eraseFromParent();
      compared->eraseFromParent();
      compared_with->eraseFromParent();
    }
  }

  bool charge_at_entry(Loop& loop) {
    loop_ = &loop;
    BasicBlock* check = loop.getLoopPreheader();
    BasicBlock* latch = loop.getLoopLatch();
    BasicBlock* exit = loop.getUniqueExitBlock();
    if (!check || !latch || loop.getExitingBlock() != latch || !exit || exit->getSinglePredecessor() != latch) {
      return false;
    }
    const SCEV* turns = evolution_.getBackedgeTakenCount(&loop);
    if (isa<SCEVCouldNotCompute>(turns) || turns->getType()->getIntegerBitWidth() > 64 ||
        !isSafeToExpand(turns, evolution_)) {
      return false;
    }
    Counting counting;
    if (!count(turns, counting) || counting.cycles_a_turn > most_cycles_charged_at_once) return false;
    Value* may = may_charge_at_entry(turns, counting, check->getTerminator());
    keep_original(may, check);
    charge(counting);
    evolution_.forgetLoop(&loop);
    return true;
  }

  Function& function_;
  Module& module_;
  Type* count_type_;
  GlobalVariable* cycles_;
  GlobalVariable* next_look_;
  Function* look_;
  LoopInfo& loops_;
  DominatorTree& tree_;
  ScalarEvolution& evolution_;
  Loop* loop_ = nullptr;
  Value* backedges_ = nullptr;
};

struct CountedLoopPass : PassInfoMixin<CountedLoopPass> {
  PreservedAnalyses run(Function& function, FunctionAnalysisManager& analyses) {
    return CountedLoops(function, analyses).charge_at_entry() ? PreservedAnalyses::none() : PreservedAnalyses::all();
  }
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

// The counting at the pipeline's start, on the code as clang wrote it, at every
// -O level; the counted loops' charge once the optimiser has made them
// countable, just before it vectorises (above -O0).
extern "C" LLVM_ATTRIBUTE_WEAK PassPluginLibraryInfo llvmGetPassPluginInfo() {
  return {LLVM_PLUGIN_API_VERSION, "dos-cycle-counting", "1", [](PassBuilder& builder) {
            builder.registerPipelineStartEPCallback(
                [](ModulePassManager& passes, OptimizationLevel) { passes.addPass(CycleCountingPass()); });
            builder.registerVectorizerStartEPCallback([](FunctionPassManager& passes, OptimizationLevel) {
              // Each loop with a preheader and exits of its own, its values used past it through their PHIs.
              passes.addPass(LoopSimplifyPass());
              passes.addPass(LCSSAPass());
              passes.addPass(CountedLoopPass());
              passes.addPass(SimplifyCFGPass());
            });
          }};
}
