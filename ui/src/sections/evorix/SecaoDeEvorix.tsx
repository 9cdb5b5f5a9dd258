import { invocar } from "../../bridge/bridge";
import { SEM_NOME_DO_PACIENTE } from "../../kit/constants";
import { useAcao, useComando } from "../../kit/command_hooks";
import { hojeLocal } from "../../kit/dates";
import { Aviso } from "../../widgets/Aviso";
import { usePergunta } from "../../widgets/DialogoDePergunta";
import { GraficoDaSerie } from "../../widgets/GraficoDaSerie";
import { LinhaDoLaudo } from "../../widgets/LinhaDoLaudo";
import { Painel } from "../../widgets/Painel";
import { AcoesDeGuardar } from "./AcoesDeGuardar";
import { EscolhaDeNota } from "./EscolhaDeNota";
import { useRascunho } from "../../kit/drafts";
import { useConfirmarPaciente, useDonoDosDados } from "../../kit/accepted_patient";
import { aplicacaoAnterior, aplicacoesGuardadas, mudancaDoEvorix, TOTAL_DO_EVORIX } from "./evorix";
import type { AvaliacaoDoEvorix, History, PerguntasDoEvorix, SerieDaEvolucao } from "./types";
import "./evorix.css";

export type PropsDaSecaoDeEvorix = { nome: string };

const RODAPE =
  "Mede sintoma, não doença: o questionário não é critério diagnóstico e foi feito para comparar a mesma " +
  "paciente antes e depois do tratamento. Não há ponto de corte nem faixa de gravidade publicados, por isso " +
  "o app mostra o total e o quanto ele mudou, e nada além disso. ";

const PRIMEIRA_APLICACAO = "Primeira aplicação: é a partir dela que as próximas se comparam.";

const nenhumaMarcada = (r: readonly (number | null)[]) => r.every((v) => v === null);

export function SecaoDeEvorix({ nome }: PropsDaSecaoDeEvorix) {
  const { dados: perguntas } = useComando<PerguntasDoEvorix>("perguntas_evorix", {});
  const { dados: historia } = useComando<History>("ler_historico", { nome });
  const { dados: series } = useComando<SerieDaEvolucao[]>("evolucao", { nome });
  const questoes = perguntas?.[0] ?? [];
  // The answers are kept for the accepted patient while other sections are
  // used, and count as typed for the change-of-patient question; another
  // patient accepted starts them blank, a new spelling keeps them. One per
  // question, by its place; none answered is nothing typed.
  const dono = useDonoDosDados(nome);
  const [marcadas, setMarcadas] = useRascunho<(number | null)[]>("evorix.respostas", [], nenhumaMarcada, dono);
  const respostas = Array.from({ length: questoes.length }, (_, i) => marcadas[i] ?? null);
  const [dia, setDia] = useRascunho("evorix.dia", hojeLocal(), () => true, dono);
  const { executar, estado } = useAcao();
  const antesDeGuardar = usePergunta(dono);
  const confirmarPaciente = useConfirmarPaciente(nome);

  const { dados: avaliacao } = useComando<AvaliacaoDoEvorix>("avaliar_evorix", { respostas: { scores: respostas } });
  const comNome = nome.trim() !== "";
  const total = avaliacao?.total ?? null;
  const anterior = aplicacaoAnterior(historia);
  const aplicacoes = aplicacoesGuardadas(historia);
  const serie = series?.find((s) => s.key === "evorix_total");

  const responder = (i: number, nota: number | null) =>
    setMarcadas((r) => Array.from({ length: Math.max(r.length, i + 1) }, (_, j) => (j === i ? nota : (r[j] ?? null))));

  const guardar = () =>
    executar("", async () => {
      const paraQuem = await confirmarPaciente();
      if (paraQuem === null) return null;
      if (!(await antesDeGuardar.confirmarDia(dia, "O questionário Evorix", "Data"))) return null;
      await invocar("guardar_evorix", {
        nome: paraQuem,
        respostas: { scores: respostas },
        data: `${dia || hojeLocal()}T09:00:00`,
      });
      setMarcadas([]);
      setDia(hojeLocal());
      return null;
    });

  const acoes = total !== null && comNome && (
    <AcoesDeGuardar aoLimpar={() => setMarcadas([])} aoGuardar={() => void guardar()} />
  );

  return (
    <div className="colunas-empilhadas">
      <Painel titulo="Evorix" acao={acoes} largo>
        <Aviso estado={estado} />
        {perguntas && <p className="nota">{perguntas[1]}</p>}
        <label className="campo linha-retorno">
          <span>Data</span>
          <input type="date" value={dia} onChange={(e) => setDia(e.target.value)} />
        </label>
        <table className="segmentos evorix">
          <tbody>
            {questoes.map((q, i) => (
              <tr key={q.key}>
                <td className="num">{i + 1}</td>
                <td>
                  {q.question}
                  <small> ({q.anchors})</small>
                </td>
                <td className="num">
                  <EscolhaDeNota
                    rotulo={`Pergunta ${i + 1}`}
                    valor={respostas[i] ?? null}
                    aoMudar={(nota) => responder(i, nota)}
                  />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
        {avaliacao &&
          (total !== null ? (
            <LinhaDoLaudo
              rotulo="Total"
              valor={`${total} de ${TOTAL_DO_EVORIX}`}
              nota={
                anterior?.total == null ? PRIMEIRA_APLICACAO : mudancaDoEvorix(total, anterior.total, anterior.measuredAt)
              }
            />
          ) : (
            <LinhaDoLaudo
              rotulo="Total"
              valor={`${avaliacao.answered} de ${questoes.length} respondidas`}
              nota={`Faltam as perguntas ${avaliacao.missing.join(", ")}. O total só fecha com as quinze.`}
            />
          ))}
        {avaliacao && avaliacao.notes.length > 0 && (
          <ul className="avisos">
            {avaliacao.notes.map((n) => (
              <li key={n}>{n}</li>
            ))}
          </ul>
        )}
        <p className="rodape-tabela">
          {RODAPE}
          {perguntas?.[2]}
        </p>
        {!comNome && <p className="pendente">{SEM_NOME_DO_PACIENTE}</p>}
        {antesDeGuardar.dialogo}
      </Painel>
      {serie && serie.points.length >= 2 && (
        <Painel titulo="Evolução do Evorix" largo>
          <GraficoDaSerie serie={serie} />
          <p className="rodape-tabela">
            Cada ponto é uma aplicação do questionário. O que interessa é a direção: o instrumento foi feito para a
            comparação da paciente com ela mesma.
          </p>
        </Painel>
      )}
      {aplicacoes.length > 0 && (
        <Painel titulo="Aplicações anteriores" largo>
          <table className="segmentos">
            <thead>
              <tr>
                <th>Data</th>
                <th className="num">Total</th>
                <th>Respostas</th>
              </tr>
            </thead>
            <tbody>
              {aplicacoes.map((a) => (
                <tr key={a.id}>
                  <td>{a.data}</td>
                  <td className="num">
                    {a.total ?? "—"} de {TOTAL_DO_EVORIX}
                  </td>
                  <td>
                    <small>{a.respostas}</small>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
          <p className="rodape-tabela">
            As respostas de cada pergunta ficam guardadas na ordem do questionário, para o que a paciente respondeu
            não se perder no total.
          </p>
        </Painel>
      )}
    </div>
  );
}
