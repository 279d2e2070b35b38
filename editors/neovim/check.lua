-- Run by test.sh after a setup of this folder has opened the grammar written by test.sh
-- (`a = { b ~ c }` then `b = { "x" }`): writes what the user would see to $VORN_NVIM_OUT, a line
-- each (the clients attached, the diagnostics, where `b` is defined, the hover on it), and quits.
local out = {}
vim.wait(10000, function() return #vim.diagnostic.get(0) > 0 end, 50)
table.insert(out, "attached " .. #vim.lsp.buf_get_clients(0))
for _, d in ipairs(vim.diagnostic.get(0)) do
  table.insert(out, string.format("diagnostic %d:%d %s", d.lnum, d.col, d.message))
end
local at_b = { textDocument = { uri = vim.uri_from_bufnr(0) }, position = { line = 0, character = 6 } }
for _, answer in pairs(vim.lsp.buf_request_sync(0, "textDocument/definition", at_b, 10000) or {}) do
  local location = answer.result and (answer.result[1] or answer.result)
  if location and location.range then
    table.insert(out, string.format("definition %d:%d", location.range.start.line,
                                    location.range.start.character))
  end
end
for _, answer in pairs(vim.lsp.buf_request_sync(0, "textDocument/hover", at_b, 10000) or {}) do
  if answer.result then
    table.insert(out, "hover " .. answer.result.contents.value)
  end
end
table.insert(out, "commentstring " .. vim.bo.commentstring)
vim.fn.writefile(out, vim.env.VORN_NVIM_OUT)
vim.cmd("qa!")
