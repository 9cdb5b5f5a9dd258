// A stand-in for a local OpenAI-compatible language-model server on
// 127.0.0.1, for the end-to-end tests. It records every request and answers
// chat requests from a script, one answer per request in order (past the end
// it repeats the last answer), or from a function of the request body.
import { writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";

// A chat answer whose first choice says `conteudo`.
export function respostaDoChat(conteudo, modelo = "modelo-teste") {
  return {
    status: 200,
    corpo: JSON.stringify({
      id: "chat-teste",
      object: "chat.completion",
      model: modelo,
      choices: [{ index: 0, message: { role: "assistant", content: conteudo }, finish_reason: "stop" }],
    }),
  };
}

export class ServidorDeModelo {
  // `respostas`: a list of answers (see respostaDoChat; a plain string is a
  // chat answer with that text) or a function (pedido) => answer, where
  // pedido is { caminho, corpo (parsed JSON or null) }.
  constructor(respostas = ["ok"], modelos = ["modelo-teste"]) {
    this.respostas = respostas;
    this.modelos = modelos;
    this.pedidos = [];
    this.servidor = null;
  }

  async iniciar() {
    this.servidor = createServer((req, res) => {
      const partes = [];
      req.on("data", (p) => partes.push(p));
      req.on("end", () => {
        const texto = Buffer.concat(partes).toString("utf8");
        let corpo = null;
        try {
          corpo = texto ? JSON.parse(texto) : null;
        } catch {}
        const pedido = { metodo: req.method, caminho: req.url, corpo, texto };
        this.pedidos.push(pedido);
        const r = this.responder(pedido);
        res.writeHead(r.status ?? 200, { "Content-Type": r.tipo ?? "application/json" });
        res.end(r.corpo ?? "");
      });
    });
    await new Promise((ok) => this.servidor.listen(0, "127.0.0.1", ok));
    return this;
  }

  responder(pedido) {
    if (pedido.metodo === "GET" && pedido.caminho.endsWith("/models")) {
      return { status: 200, corpo: JSON.stringify({ object: "list", data: this.modelos.map((id) => ({ id })) }) };
    }
    if (!pedido.caminho.endsWith("/chat/completions")) return { status: 404, corpo: "{}" };
    const chats = this.pedidos.filter((p) => p.caminho.endsWith("/chat/completions")).length;
    let r =
      typeof this.respostas === "function"
        ? this.respostas(pedido)
        : this.respostas[Math.min(chats - 1, this.respostas.length - 1)];
    if (typeof r === "string") r = respostaDoChat(r);
    return r;
  }

  // The requests sent to the chat endpoint, in order.
  chats() {
    return this.pedidos.filter((p) => p.caminho.endsWith("/chat/completions"));
  }

  // The base address to store as the local provider's server.
  endereco() {
    return `http://127.0.0.1:${this.servidor.address().port}/v1`;
  }

  parar() {
    this.servidor?.close();
    this.servidor?.closeAllConnections?.();
  }
}

// Writes a preferences file into a fresh data folder so that the program
// talks to `servidor` as its local provider; `extra` is merged at the top.
export function preferenciasComModeloLocal(dados, servidor, extra = {}) {
  const prefs = {
    ia: { provider: "local", apiKey: "", model: "modelo-teste", baseUrl: servidor.endereco() },
    ...extra,
  };
  writeFileSync(join(dados, "preferencias.json"), JSON.stringify(prefs, null, 2));
}
