import { act, renderHook } from "@testing-library/react";
import { describe, expect, test, vi } from "vitest";

import { invocar } from "../bridge/bridge";
import { adiada, instalarJanelaFalsa } from "../test_support/fake_window";
import { useAcao, useAvisoDeUso, useComando, useOQueFalta } from "./command_hooks";
import { lerOsDadosDeNovo } from "./data_version";

// Lets the answers already given reach React.
const assentar = () => act(async () => {});

describe("useComando", () => {
  test("descarta a resposta de uma chamada substituída e mantém a anterior até a nova chegar", async () => {
    const respostas = new Map<string, ReturnType<typeof adiada>>();
    const { chamadas } = instalarJanelaFalsa({
      avaliar: (a) => {
        const d = adiada();
        respostas.set(String(a.peso), d);
        return d.promessa;
      },
    });
    const { result, rerender } = renderHook(({ peso }) => useComando<string>("avaliar", { peso }), {
      initialProps: { peso: "70" },
    });
    expect(result.current).toEqual({ dados: null, erro: null, emDia: false });
    await assentar();
    respostas.get("70")!.resolver("de 70");
    await assentar();
    expect(result.current).toEqual({ dados: "de 70", erro: null, emDia: true });

    rerender({ peso: "71" });
    rerender({ peso: "72" });
    await assentar();
    expect(chamadas.map((c) => c.argumentos.peso)).toEqual(["70", "71", "72"]);
    expect(result.current).toEqual({ dados: "de 70", erro: null, emDia: false });
    respostas.get("72")!.resolver("de 72");
    await assentar();
    respostas.get("71")!.resolver("de 71"); // late: 72 replaced it
    await assentar();
    expect(result.current).toEqual({ dados: "de 72", erro: null, emDia: true });
  });

  test("um objeto novo com o mesmo conteúdo não chama de novo; a falha mantém os dados", async () => {
    let falhar = false;
    const { chamadas } = instalarJanelaFalsa({
      ler: (a) => {
        if (falhar) throw "não consegui ler /p/historico.json: sem permissão";
        return a.lista;
      },
    });
    const { result, rerender } = renderHook(({ args }) => useComando("ler", args), {
      initialProps: { args: { lista: [1, 2] } as Record<string, unknown> },
    });
    await assentar();
    rerender({ args: { lista: [1, 2] } });
    await assentar();
    expect(chamadas).toHaveLength(1);
    expect(result.current.dados).toEqual([1, 2]);

    falhar = true;
    rerender({ args: { lista: [3] } });
    await assentar();
    expect(result.current).toEqual({
      dados: [1, 2],
      erro: "não consegui ler /p/historico.json: sem permissão",
      emDia: true,
    });
  });

  test("a resposta é só do paciente para quem foi lida; outra grafia do mesmo paciente a mantém", async () => {
    const respostas = new Map<string, ReturnType<typeof adiada>>();
    instalarJanelaFalsa({
      historico: (a) => {
        const d = adiada();
        respostas.set(String(a.nome), d);
        return d.promessa;
      },
    });
    const { result, rerender } = renderHook(({ nome }) => useComando<string>("historico", { nome }), {
      initialProps: { nome: "Maria Souza" },
    });
    await assentar();
    respostas.get("Maria Souza")!.resolver("de Maria");
    await assentar();
    expect(result.current).toEqual({ dados: "de Maria", erro: null, emDia: true });

    // The same folder in another spelling: the answer stays while it is read again.
    rerender({ nome: " maria  SOUZA " });
    expect(result.current).toEqual({ dados: "de Maria", erro: null, emDia: false });
    await assentar();
    respostas.get(" maria  SOUZA ")!.resolver("de Maria outra vez");
    await assentar();
    expect(result.current.dados).toBe("de Maria outra vez");

    // Another patient: nothing of Maria's from the first render on, and his
    // failure shows alone.
    rerender({ nome: "Paulo Quebrado" });
    expect(result.current).toEqual({ dados: null, erro: null, emDia: false });
    await assentar();
    respostas.get("Paulo Quebrado")!.rejeitar("/p/Paulo Quebrado/historico-quorlane.json está ilegível: linha 1");
    await assentar();
    expect(result.current).toEqual({
      dados: null,
      erro: "/p/Paulo Quebrado/historico-quorlane.json está ilegível: linha 1",
      emDia: true,
    });

    // Through a blank name, where nothing is asked, and back to Maria: her
    // answer is read anew, Paulo's failure is gone at once.
    rerender({ nome: "" });
    await assentar();
    respostas.get("")!.resolver("de ninguém");
    await assentar();
    rerender({ nome: "Maria Souza" });
    expect(result.current).toEqual({ dados: null, erro: null, emDia: false });
  });

  test("pular não chama nada e não dá resposta nem falha", async () => {
    const { chamadas } = instalarJanelaFalsa({ historico: () => "lido" });
    const { result, rerender } = renderHook(({ pular }) => useComando<string>("historico", { nome: "Ana" }, { pular }), {
      initialProps: { pular: true },
    });
    await assentar();
    expect(chamadas).toHaveLength(0);
    expect(result.current).toEqual({ dados: null, erro: null, emDia: false });
    rerender({ pular: false });
    await assentar();
    expect(result.current).toEqual({ dados: "lido", erro: null, emDia: true });
    rerender({ pular: true });
    expect(result.current.dados).toBeNull();
  });

  test("depois de guardar, tudo o que é de paciente é lido de novo; o resto não", async () => {
    let guardados = 0;
    const respostas = new Map<string, ReturnType<typeof adiada>>();
    const { chamadas } = instalarJanelaFalsa({
      conferir_laudo: () => {
        const d = adiada();
        respostas.set(`conferir-${chamadas.length}`, d);
        return d.promessa;
      },
      modelos_de_conduta: () => ["Compressão"],
      definir_conduta: () => ++guardados,
      buscar_no_historico: () => [],
    });
    const { result } = renderHook(() => ({
      laudo: useComando<string>("conferir_laudo", { nome: "Ana", data: "2025-03-20" }),
      modelos: useComando<string[]>("modelos_de_conduta", {}),
    }));
    await assentar();
    [...respostas.values()][0].resolver("sem conduta");
    await assentar();
    expect(result.current.laudo).toEqual({ dados: "sem conduta", erro: null, emDia: true });

    // A read that writes nothing changes nothing; a store reads the patient's answers again.
    await act(() => invocar("buscar_no_historico", { nome: "Ana", termo: "x" }));
    expect(chamadas.filter((c) => c.nome === "conferir_laudo")).toHaveLength(1);
    await act(() => invocar("definir_conduta", { nome: "Ana", data: "2025-03-20", texto: "Compressão" }));
    expect(chamadas.filter((c) => c.nome === "conferir_laudo")).toHaveLength(2);
    expect(chamadas.filter((c) => c.nome === "modelos_de_conduta")).toHaveLength(1);
    // Until the new answer arrives the old one stays, marked as not current.
    expect(result.current.laudo).toEqual({ dados: "sem conduta", erro: null, emDia: false });
    [...respostas.values()][1].resolver("completo");
    await assentar();
    expect(result.current.laudo).toEqual({ dados: "completo", erro: null, emDia: true });
    // A store the program refused changes nothing either.
    await act(() => invocar("guardar_fita", { nome: "Ana" }).catch(() => {}));
    expect(chamadas.filter((c) => c.nome === "conferir_laudo")).toHaveLength(2);
  });

  test("o que não é de paciente e falhou é lido de novo quando os dados mudam; o que respondeu, não", async () => {
    let fora = true;
    const FORA = "a pasta de pacientes /p não está acessível (x)";
    const { chamadas } = instalarJanelaFalsa({
      resumo_do_periodo: () => {
        if (fora) throw FORA;
        return { exams: 0 };
      },
      modelos_de_conduta: () => ["Compressão"],
      listar_pacientes: () => [],
    });
    const { result } = renderHook(() => ({
      totais: useComando<{ exams: number }>("resumo_do_periodo", { de: "2025-03-01", ate: "2025-03-31" }),
      modelos: useComando<string[]>("modelos_de_conduta", {}),
    }));
    await assentar();
    expect(result.current.totais.erro).toBe("a pasta de pacientes não está acessível (veja o aviso no alto da página)");
    // The folder back: the command that failed reads again, once.
    fora = false;
    await act(() => lerOsDadosDeNovo());
    await assentar();
    expect(result.current.totais).toEqual({ dados: { exams: 0 }, erro: null, emDia: true });
    expect(chamadas.filter((c) => c.nome === "resumo_do_periodo")).toHaveLength(2);
    await act(() => lerOsDadosDeNovo());
    await assentar();
    expect(chamadas.filter((c) => c.nome === "resumo_do_periodo")).toHaveLength(2);
    expect(chamadas.filter((c) => c.nome === "modelos_de_conduta")).toHaveLength(1);
    // The page's notice of the folder, set by the failure, goes for the next tests.
    await act(() => invocar("listar_pacientes"));
  });

  test("a resposta que chega depois de desmontar é descartada", async () => {
    const d = adiada();
    instalarJanelaFalsa({ lento: () => d.promessa });
    const erro = vi.spyOn(console, "error");
    const { result, unmount } = renderHook(() => useComando("lento", {}));
    await assentar();
    unmount();
    d.resolver("tarde");
    await assentar();
    expect(result.current.dados).toBeNull();
    expect(erro).not.toHaveBeenCalled();
    erro.mockRestore();
  });
});

describe("useAcao", () => {
  test("o aviso de sucesso some 2.500 ms depois; o de erro fica até a próxima ação", async () => {
    vi.useFakeTimers();
    const { result } = renderHook(() => useAcao());
    await act(() => result.current.executar("Guardado.", async () => ({ id: 1 })));
    expect(result.current.estado).toEqual({ tipo: "ok", mensagem: "Guardado." });
    await act(() => vi.advanceTimersByTimeAsync(2499));
    expect(result.current.estado).not.toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(result.current.estado).toBeNull();

    await act(() => result.current.executar("Guardado.", () => Promise.reject(new Error("disco cheio"))));
    expect(result.current.estado).toEqual({ tipo: "erro", mensagem: "disco cheio" });
    await act(() => vi.advanceTimersByTimeAsync(10000));
    expect(result.current.estado).toEqual({ tipo: "erro", mensagem: "disco cheio" });

    // A text result is the message; the error stays while the action runs.
    const d = adiada<string>();
    let fim!: Promise<void>;
    act(() => {
      fim = result.current.executar("Guardado.", () => d.promessa);
    });
    expect(result.current.estado?.tipo).toBe("erro");
    d.resolver("Arquivo salvo em /p/Laudo.pdf");
    await act(() => fim);
    expect(result.current.estado).toEqual({ tipo: "ok", mensagem: "Arquivo salvo em /p/Laudo.pdf" });

    await act(() => result.current.executar("Guardado.", async () => null));
    expect(result.current.estado).toBeNull();
  });

  test("o relógio de um aviso antigo não leva o aviso mais novo, que fica o seu próprio tempo", async () => {
    vi.useFakeTimers();
    const { result } = renderHook(() => useAcao());
    await act(() => result.current.executar("primeiro", async () => true));
    await act(() => vi.advanceTimersByTimeAsync(2000));
    await act(() => result.current.executar("segundo", async () => true));
    await act(() => vi.advanceTimersByTimeAsync(500));
    expect(result.current.estado).toEqual({ tipo: "ok", mensagem: "segundo" });
    await act(() => vi.advanceTimersByTimeAsync(1999));
    expect(result.current.estado).toEqual({ tipo: "ok", mensagem: "segundo" });
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(result.current.estado).toBeNull();
    // The same text twice is two notices: the second keeps its own time.
    await act(() => result.current.executar("igual", async () => true));
    await act(() => vi.advanceTimersByTimeAsync(2000));
    await act(() => result.current.executar("igual", async () => true));
    await act(() => vi.advanceTimersByTimeAsync(500));
    expect(result.current.estado).toEqual({ tipo: "ok", mensagem: "igual" });
  });
});

describe("useOQueFalta", () => {
  const lista = (nome: string) => ({ items: [], missing: [nome], started: false });

  test("nome em branco dá null sem perguntar; senão pergunta já e a cada 8 s", async () => {
    vi.useFakeTimers();
    const { chamadas } = instalarJanelaFalsa({ o_que_falta: (a) => lista(String(a.nome)) });
    const { result, rerender } = renderHook(({ nome }) => useOQueFalta(nome), { initialProps: { nome: "  " } });
    await assentar();
    expect(result.current).toBeNull();
    expect(chamadas).toHaveLength(0);

    rerender({ nome: "Ana" });
    await assentar();
    expect(result.current).toEqual(lista("Ana"));
    await act(() => vi.advanceTimersByTimeAsync(8000));
    expect(chamadas.map((c) => c.argumentos)).toEqual([{ nome: "Ana" }, { nome: "Ana" }]);

    rerender({ nome: "" });
    await act(() => vi.advanceTimersByTimeAsync(16000));
    expect(result.current).toBeNull();
    expect(chamadas).toHaveLength(2);
  });

  test("a resposta de um nome que já não é o atual é descartada; uma falha dá null", async () => {
    const pendentes: ReturnType<typeof adiada>[] = [];
    instalarJanelaFalsa({
      o_que_falta: () => {
        const d = adiada();
        pendentes.push(d);
        return d.promessa;
      },
    });
    const { result, rerender } = renderHook(({ nome }) => useOQueFalta(nome), { initialProps: { nome: "Ana" } });
    await assentar();
    rerender({ nome: "Bia" });
    await assentar();
    pendentes[0].resolver(lista("Ana"));
    await assentar();
    expect(result.current).toBeNull();
    pendentes[1].resolver(lista("Bia"));
    await assentar();
    expect(result.current).toEqual(lista("Bia"));
  });
});

describe("useOQueFalta depois de guardar", () => {
  test("pergunta de novo logo depois de um registro guardado ou removido", async () => {
    vi.useFakeTimers();
    let faltando = ["Sintomas", "Conduta"];
    const { chamadas } = instalarJanelaFalsa({
      o_que_falta: () => ({ items: [], missing: faltando, started: true }),
      guardar_sintomas: () => ({ records: [] }),
    });
    const { result } = renderHook(() => useOQueFalta("Ana"));
    await assentar();
    expect(result.current?.missing).toEqual(["Sintomas", "Conduta"]);
    faltando = ["Conduta"];
    await act(() => invocar("guardar_sintomas", { nome: "Ana" }));
    await assentar();
    expect(chamadas.filter((c) => c.nome === "o_que_falta")).toHaveLength(2);
    expect(result.current?.missing).toEqual(["Conduta"]);
  });
});

describe("useAvisoDeUso", () => {
  test("lê ao montar, null depois de uma falha, e recarregar lê de novo", async () => {
    let aceito = false;
    let falhar = false;
    const { chamadas } = instalarJanelaFalsa({
      aviso_de_uso: () => {
        if (falhar) throw "falhou";
        return { full: "Termo.", short: "", footer: "", version: 1, accepted: aceito, acceptedAt: null };
      },
    });
    const { result } = renderHook(() => useAvisoDeUso());
    expect(result.current.termo).toBeNull();
    await assentar();
    expect(result.current.termo?.accepted).toBe(false);
    aceito = true;
    act(() => result.current.recarregar());
    await assentar();
    expect(result.current.termo?.accepted).toBe(true);
    falhar = true;
    act(() => result.current.recarregar());
    await assentar();
    expect(result.current.termo).toBeNull();
    expect(chamadas).toHaveLength(3);
  });
});
