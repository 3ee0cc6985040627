; The grammar's package ships no highlights: comments, strings, numbers and keywords.

(comment) @comment

[
  (string_literal)
  (double_quoted_string)
] @string

[
  (integral_number)
  (real_number)
  (unsigned_number)
  (time_literal)
] @number

[
  "module" "endmodule" "macromodule" "interface" "endinterface" "package" "endpackage"
  "program" "endprogram" "class" "endclass" "function" "endfunction" "task" "endtask"
  "begin" "end" "fork" "join" "join_any" "join_none" "generate" "endgenerate"
  "case" "casex" "casez" "endcase" "default" "if" "else" "for" "foreach" "forever" "while"
  "do" "repeat" "break" "continue" "return" "always" "always_comb" "always_ff" "always_latch"
  "initial" "final" "assign" "deassign" "force" "release" "posedge" "negedge" "edge"
  "input" "output" "inout" "ref" "parameter" "localparam" "defparam" "specparam" "genvar"
  "wire" "reg" "logic" "bit" "byte" "int" "integer" "longint" "shortint" "real" "realtime"
  "time" "tri" "wand" "wor" "uwire" "signed" "unsigned" "typedef" "enum" "struct" "union"
  "packed" "import" "export" "extends" "implements" "virtual" "static" "automatic" "const"
  "extern" "pure" "local" "protected" "new" "null" "this" "super" "void" "string" "event"
  "modport" "clocking" "endclocking" "property" "endproperty" "sequence" "endsequence"
  "assert" "assume" "cover" "constraint" "rand" "randc" "inside" "with" "unique" "priority"
  "wait" "disable"
] @keyword
