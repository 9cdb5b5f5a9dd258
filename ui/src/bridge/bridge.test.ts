import { afterEach, describe, expect, test } from "vitest";

import {
  abrirEnvelope,
  acompanharComandos,
  acompanharRecusas,
  enderecoDoArquivo,
  escutar,
  invocar,
  mensagemDoErro,
  receberEvento,
  SEM_JANELA,
} from "./bridge";

const global = globalThis as Record<string, unknown>;

afterEach(() => {
  delete global.webkit;
  delete global.__quorlane;
});

describe("enderecoDoArquivo", () => {
  test.each([
    ["/home/clinica/Pacientes/Maria Silva/foto.jpg", "appimg://localhost/home/clinica/Pacientes/Maria%20Silva/foto.jpg"],
    ["/p/Conceição/2025-03-20 #1?.png", "appimg://localhost/p/Concei%C3%A7%C3%A3o/2025-03-20%20%231%3F.png"],
    ["/p/100%.png", "appimg://localhost/p/100%25.png"],
    ["relativo/a.png", "appimg://localhost/relativo/a.png"],
  ])("%s", (caminho, esperado) => {
    expect(enderecoDoArquivo(caminho)).toBe(esperado);
  });
});

describe("respostas da janela", () => {
  test("o envelope dá o valor ou rejeita com o texto em português, sem mudança", () => {
    expect(abrirEnvelope('{"ok":true,"valor":{"a":[1,2.5]}}')).toEqual({ a: [1, 2.5] });
    expect(abrirEnvelope('{"ok":true,"valor":null}')).toBeNull();
    expect(() => abrirEnvelope('{"ok":false,"erro":"não encontrei o paciente"}')).toThrow(
      "não encontrei o paciente",
    );
    try {
      abrirEnvelope('{"ok":false,"erro":"Command x not found"}');
    } catch (e) {
      expect(e).toBe("Command x not found");
    }
  });

  test("mensagemDoErro", () => {
    expect(mensagemDoErro("texto")).toBe("texto");
    expect(mensagemDoErro(new Error("falhou"))).toBe("falhou");
    expect(mensagemDoErro(42)).toBe("42");
  });

  test("invocar leva a chave, o nome e os argumentos, e desembrulha a resposta", async () => {
    const enviadas: unknown[] = [];
    global.__quorlane = { chave: "k".repeat(64), automacao: false };
    global.webkit = {
      messageHandlers: {
        quorlane: {
          postMessage: (m: string) => {
            enviadas.push(JSON.parse(m));
            return Promise.resolve('{"ok":false,"erro":"Command nada not found"}');
          },
        },
      },
    };
    await expect(invocar("nada", { nome: "Ana" })).rejects.toBe("Command nada not found");
    expect(enviadas).toEqual([{ chave: "k".repeat(64), nome: "nada", argumentos: { nome: "Ana" } }]);
  });

  test("quem acompanha ouve cada comando feito e cada recusa, com o texto, antes de quem chamou", async () => {
    global.__quorlane = { chave: "k".repeat(64), automacao: false };
    const respostas: Record<string, string> = {
      ler_historico: '{"ok":true,"valor":{"records":[]}}',
      guardar_fita: '{"ok":false,"erro":"a pasta de pacientes /p não está acessível (x)"}',
    };
    global.webkit = {
      messageHandlers: {
        quorlane: { postMessage: (m: string) => Promise.resolve(respostas[JSON.parse(m).nome]) },
      },
    };
    const ouvidos: string[] = [];
    const pararFeitos = acompanharComandos((nome) => ouvidos.push(`feito ${nome}`));
    const pararRecusas = acompanharRecusas((nome, texto) => ouvidos.push(`recusado ${nome}: ${texto}`));
    await invocar("ler_historico").then(() => ouvidos.push("resposta"));
    await invocar("guardar_fita").catch((e: unknown) => ouvidos.push(`recusa: ${String(e)}`));
    pararFeitos();
    pararRecusas();
    await invocar("guardar_fita").catch(() => {});
    expect(ouvidos).toEqual([
      "feito ler_historico",
      "resposta",
      "recusado guardar_fita: a pasta de pacientes /p não está acessível (x)",
      "recusa: a pasta de pacientes /p não está acessível (x)",
    ]);
  });

  test("sem a janela, invocar rejeita", async () => {
    await expect(invocar("qualquer")).rejects.toBe(SEM_JANELA);
  });
});

describe("eventos", () => {
  test("cada ouvinte recebe os dados até encerrar a inscrição", () => {
    const vistos: unknown[] = [];
    const parar = escutar<{ n: number }>("transcricao-nivel", (d) => vistos.push(d.n));
    escutar("outro", () => vistos.push("outro"));
    receberEvento("transcricao-nivel", '{"n":1}');
    receberEvento("transcricao-nivel", "não é JSON");
    parar();
    receberEvento("transcricao-nivel", '{"n":2}');
    expect(vistos).toEqual([1]);
  });

  test("um ouvinte que falha não impede os outros", () => {
    const vistos: string[] = [];
    const a = escutar("x", () => {
      throw new Error("quebrou");
    });
    const b = escutar("x", () => vistos.push("b"));
    const erro = console.error;
    console.error = () => {};
    receberEvento("x", "null");
    console.error = erro;
    a();
    b();
    expect(vistos).toEqual(["b"]);
  });
});
